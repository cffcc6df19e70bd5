// UTF-8 checks for text that comes from outside (environment, pipes, names).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

bool is_valid_utf8(std::string_view bytes);

// The bytes with every maximal invalid sequence replaced by U+FFFD.
std::string utf8_lossy(std::string_view bytes);

// Outside input as a message echoes it: at most `max_bytes` of it, cut where
// a character begins, with "…" after a cut.
inline constexpr std::size_t kEchoLimit = 200;
std::string excerpt(std::string_view text, std::size_t max_bytes = kEchoLimit);

}  // namespace platform
