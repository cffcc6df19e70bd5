// libFuzzer target: the log line splitter and the log redaction.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <string>
#include <string_view>

#include "platform/utf8.h"
#include "sidecar/redact.h"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

// Ways a secret V is written in real lines; each must be masked whatever
// stands around it on the line.
constexpr std::string_view kPlantings[] = {
    "password=V",    "DB_PASSWORD=V",       "password = V",        "password:V",   "client_secret: V",
    "{\"password\":\"V\"}", "--api-key V",      "GET /cb?token=V&x=1", "Cookie: a=1; sid=V", "Authorization: Basic V",
    "key=ghp_V",     "ghp_V",               "{\"Authorization\":\"Bearer V\"}",
    "password=\"correct horse V\"", "{\"password\": \"my long V\"}", "AccountName=x;AccountKey=V;EndpointSuffix=core",
    "client_key=V",  "private_key=\"-----BEGIN PRIVATE KEY-----V\"",
    "{\\\"password\\\":\\\"V\\\"}", "<password>V</password>", "<auth><token>V</token></auth>",
    "api_key%3DV",   "%22token%22%3A%22V%22", "https://hooks.slack.com/services/T0/B0/V",
    "https://discord.com/api/webhooks/123/V", "https://api.telegram.org/bot123:V/getMe", "shpat_V",
    // Values these names mask only when they read as generated: letters and digits.
    "https://a.example/f?sv=1&sig=V0", "/cb?code=V0&state=1", "SESSION=V0",
};

// The fuzzer's bytes as a secret value: letters and digits only, at least 8.
std::string secret_value(std::string_view bytes) {
  std::string v = "Zq";
  for (unsigned char c : bytes.substr(0, 24)) v.push_back("abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"[c % 62]);
  while (v.size() < 8) v.push_back('9');
  return v;
}

// Plants a secret between two halves of the text (line breaks removed) and
// checks that it does not survive.
void check_planted(std::string_view text) {
  if (text.size() < 2) return;
  std::string line(text.substr(2));
  for (char& c : line)
    if (c == '\n') c = ' ';
  const std::string value = secret_value(line);
  if (line.find(value) != std::string::npos) return;
  const std::size_t cut = line.empty() ? 0 : static_cast<unsigned char>(text[0]) * line.size() / 256;
  std::string planting(kPlantings[static_cast<unsigned char>(text[1]) % std::size(kPlantings)]);
  planting.replace(planting.find('V'), 1, value);
  const std::string planted = line.substr(0, cut) + " " + planting + " " + line.substr(cut);
  check(sidecar::redact_line(planted).find(value) == std::string::npos);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  check_planted(text);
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
