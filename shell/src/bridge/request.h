// A command request as a page posts it: JSON text with the command's name,
// its arguments and the key that only the application's own pages hold.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace bridge {

using Json = nlohmann::ordered_json;

// Bounds checked before the text is parsed: a request past them is refused
// whole, so no input can exhaust the stack or the memory of the shell.
inline constexpr std::size_t kMaxRequestBytes = 8u << 20;
inline constexpr std::size_t kMaxRequestDepth = 128;

struct Request {
  std::string command;
  Json args = Json::object();
  std::string key;  // empty when the page sent none
};

// Deepest nesting of arrays and objects in `text`, counted outside strings;
// stops counting once past `limit` (returns limit + 1).
std::size_t nesting_depth(std::string_view text, std::size_t limit);

// The request, or nullopt for anything malformed: too long, nested too deep,
// holding a NUL, not JSON, not an object with a text `cmd`. Arguments that
// are not an object read as an empty one.
std::optional<Request> parse_request(std::string_view text);

}  // namespace bridge
