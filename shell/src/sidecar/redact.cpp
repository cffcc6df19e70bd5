#include "sidecar/redact.h"

#include <algorithm>

namespace sidecar {

namespace {

constexpr std::string_view kRedacted = "[redacted]";

char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool is_secret_name(std::string_view word) {
  const std::string name = trim_to_name_chars(word);
  return std::find(kSecretNames.begin(), kSecretNames.end(), name) != kSecretNames.end();
}

// Characters stripped from both ends of a word before its shape is judged.
bool is_wrapping_char(char c) { return std::string_view("\"'(),;[]").find(c) != std::string_view::npos; }

std::string_view strip_wrapping(std::string_view t) {
  while (!t.empty() && is_wrapping_char(t.front())) t.remove_prefix(1);
  while (!t.empty() && is_wrapping_char(t.back())) t.remove_suffix(1);
  return t;
}

bool is_jwt_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '=' || c == '_';
}

// Redacts one piece: `t` is the word, `w` the whitespace that ended it.
// `redact_next` counts the words still to be masked on this line.
void redact_piece(std::string_view t, std::string_view w, int& redact_next, std::string& out) {
  if (t.empty()) {
    out.append(w);
    return;
  }
  if (auto eq = t.find('='); eq != std::string_view::npos) {
    std::string_view key = t.substr(0, eq);
    if (eq + 1 < t.size() && is_secret_name(key)) {
      out.append(key);
      out.push_back('=');
      out.append(kRedacted);
      out.append(w);
      redact_next = 0;
      return;
    }
  }
  if (redact_next > 0) {
    out.append(kRedacted);
    out.append(w);
    --redact_next;
    return;
  }
  if (const std::string name = trim_to_name_chars(t);
      std::find(kSecretNames.begin(), kSecretNames.end(), name) != kSecretNames.end()) {
    out.append(t);
    out.append(w);
    // An Authorization header's value is a scheme and the credentials.
    redact_next = name == "authorization" ? 2 : 1;
    return;
  }
  std::string_view c = strip_wrapping(t);
  if (c.size() >= 8 && has_secret_shape(c)) {
    out.append(kRedacted);
  } else {
    out.append(t);
  }
  out.append(w);
}

}  // namespace

std::vector<std::string_view> split_log_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    const bool last = end == std::string_view::npos;
    if (last) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (last) break;
    start = end + 1;
  }
  return lines;
}

std::string redact_log_tail(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 16);
  bool first = true;
  for (std::string_view line : split_log_lines(text)) {
    if (!first) out.push_back('\n');
    first = false;
    out.append(redact_line(line));
  }
  if (!text.empty() && text.back() == '\n') out.push_back('\n');
  return out;
}

std::string redact_line(std::string_view line) {
  std::string out;
  out.reserve(line.size() + 16);
  int redact_next = 0;
  std::size_t start = 0;
  std::size_t i = 0;
  while (i < line.size()) {
    const std::size_t wl = whitespace_len(line, i);
    if (wl == 0) {
      ++i;
      continue;
    }
    redact_piece(line.substr(start, i - start), line.substr(i, wl), redact_next, out);
    i += wl;
    start = i;
  }
  if (start < line.size()) redact_piece(line.substr(start), {}, redact_next, out);
  return out;
}

bool is_not_name_char(char32_t c) {
  const bool name = (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') ||
                    (c >= U'0' && c <= U'9') || c == U'_' || c == U'-';
  return !name;
}

std::string trim_to_name_chars(std::string_view text) {
  // Bytes of multi-byte characters are never name characters, so trimming
  // byte by byte removes whole characters.
  const auto not_name = [](char c) { return is_not_name_char(static_cast<unsigned char>(c)); };
  while (!text.empty() && not_name(text.front())) text.remove_prefix(1);
  while (!text.empty() && not_name(text.back())) text.remove_suffix(1);
  std::string out(text);
  for (char& c : out) c = ascii_lower(c);
  return out;
}

std::size_t count_char(std::string_view text, char c) {
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), c));
}

bool has_secret_shape(std::string_view c) {
  // a. e-mail address
  if (const auto at = c.find('@'); at != std::string_view::npos && at != 0 &&
                                   c.find('.', at + 1) != std::string_view::npos) {
    return true;
  }
  std::string lower(c);
  for (char& ch : lower) ch = ascii_lower(ch);
  const std::string_view l = lower;
  // b. our own API key
  if (l.starts_with(kProductKeyPrefix) && count_char(c, '-') >= 2) return true;
  // c. an outside service's token
  for (const auto& t : kTokenPrefixes) {
    if (l.starts_with(t.prefix)) return true;
  }
  // d. a JSON Web Token
  return c.size() >= 40 && count_char(c, '.') == 2 && std::all_of(c.begin(), c.end(), is_jwt_char);
}

std::size_t whitespace_len(std::string_view s, std::size_t pos) {
  const auto at = [&](std::size_t i) -> unsigned {
    return i < s.size() ? static_cast<unsigned char>(s[i]) : 0u;
  };
  const unsigned b = at(pos);
  if (b == ' ' || (b >= 0x09 && b <= 0x0D)) return 1;
  if (b < 0xC2 || b > 0xE3) return 0;
  const unsigned b1 = at(pos + 1);
  if (b == 0xC2) return (b1 == 0x85 || b1 == 0xA0) ? 2 : 0;  // U+0085, U+00A0
  const unsigned b2 = at(pos + 2);
  switch (b) {
    case 0xE1:
      return (b1 == 0x9A && b2 == 0x80) ? 3 : 0;  // U+1680
    case 0xE2:
      if (b1 == 0x80 && ((b2 >= 0x80 && b2 <= 0x8A) || b2 == 0xA8 || b2 == 0xA9 || b2 == 0xAF)) {
        return 3;  // U+2000..U+200A, U+2028, U+2029, U+202F
      }
      return (b1 == 0x81 && b2 == 0x9F) ? 3 : 0;  // U+205F
    case 0xE3:
      return (b1 == 0x80 && b2 == 0x80) ? 3 : 0;  // U+3000
    default:
      return 0;
  }
}

}  // namespace sidecar
