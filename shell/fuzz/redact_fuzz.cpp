// libFuzzer target: the log line splitter and the log redaction.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/utf8.h"
#include "sidecar/redact.h"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const bool ends_with_break = !text.empty() && text.back() == '\n';

  // Lines: one per "\n", plus an unterminated last one; each is its segment
  // of the text with at most one trailing "\r" dropped.
  const auto lines = sidecar::split_log_lines(text);
  const std::size_t breaks = sidecar::count_char(text, '\n');
  check(lines.size() == breaks + (!text.empty() && !ends_with_break ? 1 : 0));
  std::size_t pos = 0;
  for (std::string_view line : lines) {
    check(line.find('\n') == std::string_view::npos);
    check(text.substr(pos, line.size()) == line);
    std::size_t next = pos + line.size();
    if (next < text.size() && text[next] == '\r') ++next;
    check(next == text.size() || text[next] == '\n');
    pos = next + 1;
  }

  // Redaction keeps the line structure, keeps valid UTF-8 valid, and masking
  // a masked line changes nothing.
  const std::string out = sidecar::redact_log_tail(text);
  const std::size_t expected_breaks = lines.empty() ? 0 : lines.size() - 1 + (ends_with_break ? 1 : 0);
  check(sidecar::count_char(out, '\n') == expected_breaks);
  if (platform::is_valid_utf8(text)) check(platform::is_valid_utf8(out));
  for (std::string_view line : lines) {
    const std::string once = sidecar::redact_line(line);
    check(sidecar::redact_line(once) == once);
  }
  return 0;
}
