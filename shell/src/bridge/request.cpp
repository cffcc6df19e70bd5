/*
 * Reads a page's message in two stages: linear scans check length, NULs and nesting, and text that
 * passes them is parsed and copied into a Request.
 */
#include "bridge/request.h"

namespace bridge {

std::size_t nesting_depth(std::string_view text, std::size_t limit) {
  std::size_t depth = 0;
  std::size_t deepest = 0;
  bool in_string = false;
  bool escaped = false;
  for (char c : text) {
    if (in_string) {
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        in_string = false;
      }
      // Brackets inside a string do not count: {"a":"[["} has depth 1.
      continue;
    }
    switch (c) {
      case '"':
        in_string = true;
        break;
      case '[':
      case '{':
        if (++depth > deepest) {
          deepest = depth;
          if (deepest > limit) return deepest;
        }
        break;
      case ']':
      case '}':
        // A stray closing bracket must not take the unsigned depth below zero, where it would wrap
        // to a huge value; the parser rejects such text later.
        if (depth > 0) --depth;
        break;
      default:
        break;
    }
  }
  return deepest;
}

std::optional<Request> parse_request(std::string_view text) {
  if (text.size() > kMaxRequestBytes) return std::nullopt;
  // The JSON parser takes a NUL for the end of the text and would run what
  // stands before it.
  if (text.find('\0') != std::string_view::npos) return std::nullopt;
  if (nesting_depth(text, kMaxRequestDepth) > kMaxRequestDepth) return std::nullopt;
  // With exceptions turned off, bad JSON gives a discarded value, which is not an object and so
  // fails the next test.
  Json message = Json::parse(text, nullptr, false);
  if (!message.is_object()) return std::nullopt;
  auto cmd = message.find("cmd");
  if (cmd == message.end() || !cmd->is_string()) return std::nullopt;
  Request request;
  request.command = cmd->get<std::string>();
  if (auto args = message.find("args"); args != message.end() && args->is_object()) {
    request.args = std::move(*args);
  }
  if (auto key = message.find("key"); key != message.end() && key->is_string()) {
    request.key = key->get<std::string>();
  }
  return request;
}

}  // namespace bridge
