// libFuzzer target: the log line splitter and the log redaction.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <string>
#include <string_view>

#include "platform/utf8.h"
#include "sidecar/redact.h"

namespace {

// The most work the redaction of a line may take for each of its bytes.
constexpr std::size_t kWorkPerByte = 128;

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
    "params[\"access_token\"] = \"V\"", "$env:API_TOKEN = 'V'", "{\"secret\"=>\"two V\"}",
    "pem='-----BEGIN EC PRIVATE KEY-----\\nV\\n-----END EC PRIVATE KEY-----\\n'",
    "{\"pem\": \"-----BEGIN PRIVATE KEY-----\\\\nV\\\\n-----END PRIVATE KEY-----\"}",
    "-----BEGIN PRIVATE KEY----- V -----END PRIVATE KEY-----",
    // Cookie records and jar lines, names as words or plurals, tools'
    // password options, protocol log-ins, table cells, curly quotes.
    "{\"name\": \"li_at\", \"value\": \"V\", \"domain\": \".x.com\"}", "{'name': 'DB_PASSWORD', 'value': 'V'}",
    "Cookie(name='li_at', value='V', domain='.x.com')", ".x.com\tTRUE\t/\tTRUE\t0\tli_at\tV",
    "API key: V", "api_keys: ['V']", "passwords = V", "+ curl -u ana:V https://x", "+ mysql -u root -pV db",
    "+ docker login -u ci -p 'two V' r.example.com", "redis-cli -a V ping", "sshpass -p V ssh host",
    "['mysql', '-pV', 'db']", "send: 'AUTH PLAIN V\\r\\n'", "A1 LOGIN ana \"two V\"", "\"AUTH\" \"default\" \"V\"",
    "| password | V |", "\u2502 api_key \u2502 V \u2502", "password: \u201Ctwo V\u201D", "token=\u2018V\u2019",
};

// A pair built from parts: a name (K) in a wrapper with a value (V).
constexpr std::string_view kNames[] = {
    "password", "PASSWORD", "api_key", "apiKey", "X-Api-Key", "secret", "token", "passphrase",
    "refresh_token", "client_secret", "db_password", "sessionId", "access_token", "private_key",
};
// Names that mask only a value that looks generated.
constexpr std::string_view kGeneratedOnly[] = {"session", "SESSION", "code", "sig"};
constexpr std::string_view kWrappers[] = {
    "K=V", "K:V", "K: V", "K = V", "K => V", "\"K\": \"V\"", "{\"K\":\"V\"}", "'K': 'V'", "{'K': 'V'}",
    "params={'K': 'V'}", "[(\"K\", \"V\")]", "ctx=[('a','b'),('K','V')]", "msg=\"{\\\"K\\\": \\\"V\\\"}\"",
    "body=\"{\\\\\\\"K\\\\\\\": \\\\\\\"V\\\\\\\"}\"", "GET /cb?a=1&K=V&b=2", "<K>V</K>", "<r><K>V</K></r>",
    "{\\\"ctx\\\":[[\\\"K\\\",\\\"V\\\"]]}", "params[\"K\"] = \"V\"", "cfg['db']['K']='V'",
    "self.config[:K] = 'V'", "{:K=>\"V\"}", "$env:K = \"V\"", "ENV['K'] = 'V'", "obj.K = \"V\"",
    "{\"K\"=>\"V\"}", "K := V", "K\t=\tV", "K: \u201CV\u201D", "{\u201CK\u201D: \u2018V\u2019}", "| K | V |",
    "|K|V|", "\u2503 K \u2503 V \u2503",
};

// Where a form marks its value: its last "V" but those of "PRIVATE".
std::size_t value_mark(std::string_view form) {
  for (std::size_t i = form.size(); i-- > 0;)
    if (form[i] == 'V' && !(i >= 3 && form.substr(i - 3, 7) == "PRIVATE")) return i;
  return std::string_view::npos;
}

// The fuzzer's bytes as a generated value of one of several kinds: hex,
// Base64 with or without padding, letters in mixed case, with "/+-_.": 16
// to 24 bytes that turn between classes of characters at least every other
// byte, as a generated value does.
std::string generated_value(std::string_view bytes, unsigned kind) {
  constexpr std::string_view kLower = "abcdefghijklmnopqrstuvwxyz", kUpper = "ABCDEFGHIJKLMNOPQRSTUVWXYZ",
                             kDigit = "0123456789", kHex = "abcdef", kMark = "/+-_.";
  std::string v;
  const std::size_t length = std::clamp<std::size_t>(bytes.size(), 16, 24);
  for (std::size_t i = 0; i < length; ++i) {
    const unsigned char c = bytes.empty() ? static_cast<unsigned char>(i) : static_cast<unsigned char>(bytes[i % bytes.size()]);
    switch (kind % 5) {
      case 0: v.push_back(i % 2 ? kHex[c % kHex.size()] : kDigit[c % kDigit.size()]); break;
      case 1:
      case 2: v.push_back(i % 3 == 2 ? kDigit[c % kDigit.size()] : i % 3 ? kLower[c % 26] : kUpper[c % 26]); break;
      case 3: v.push_back(i % 2 ? kLower[c % 26] : kUpper[c % 26]); break;
      default: v.push_back(i % 4 == 3 ? kMark[c % kMark.size()] : i % 2 ? kLower[c % 26] : kUpper[c % 26]); break;
    }
  }
  if (kind % 5 == 2) v += "==";
  return v;
}

std::string planted_pair(std::string_view bytes, unsigned char pick, unsigned char kind, std::string& value) {
  const bool generated_only = pick % 4 == 0;
  const std::string_view name = generated_only ? kGeneratedOnly[(pick / 4) % std::size(kGeneratedOnly)]
                                               : kNames[(pick / 4) % std::size(kNames)];
  std::string form(kWrappers[kind % std::size(kWrappers)]);
  value = generated_value(bytes, kind / std::size(kWrappers));
  for (auto at = form.find('K'); at != std::string::npos; at = form.find('K', at + name.size()))
    form.replace(at, 1, name);
  form.replace(value_mark(form), 1, value);
  return form;
}

// The fuzzer's bytes as a secret value: letters and digits only, at least 8.
std::string secret_value(std::string_view bytes) {
  std::string v = "Zq";
  for (unsigned char c : bytes.substr(0, 24)) v.push_back("abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"[c % 62]);
  while (v.size() < 8) v.push_back('9');
  return v;
}

// Plants a secret between two halves of the text (line breaks removed) and
// checks that it does not survive: one written in a known way, and one pair
// built from a name, a wrapper and a generated value.
void check_planted(std::string_view text) {
  if (text.size() < 4) return;
  std::string line(text.substr(4));
  for (char& c : line)
    if (c == '\n') c = ' ';
  const std::size_t cut = line.empty() ? 0 : static_cast<unsigned char>(text[0]) * line.size() / 256;
  const auto survives = [&](const std::string& planting, const std::string& value) {
    const std::string planted = line.substr(0, cut) + " " + planting + " " + line.substr(cut);
    return sidecar::redact_line(planted).find(value) != std::string::npos;
  };

  const std::string value = secret_value(line);
  if (line.find(value) == std::string::npos) {
    std::string planting(kPlantings[static_cast<unsigned char>(text[1]) % std::size(kPlantings)]);
    planting.replace(value_mark(planting), 1, value);
    check(!survives(planting, value));
  }

  std::string generated;
  const std::string pair =
      planted_pair(line, static_cast<unsigned char>(text[2]), static_cast<unsigned char>(text[3]), generated);
  if (line.find(generated) == std::string::npos) check(!survives(pair, generated));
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
    const std::size_t before = sidecar::redaction_work();
    const std::string once = sidecar::redact_line(line);
    // Linear: a bounded number of passes, each a bounded number of looks
    // at each byte.
    check(sidecar::redaction_work() - before <= kWorkPerByte * (line.size() + 1));
    check(sidecar::redact_line(once) == once);
  }
  return 0;
}
