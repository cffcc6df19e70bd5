// Masking of secrets in log lines. The rule: a line is cut into tokens and
// read once, left to right. Tokens are words of letters, digits, "_", "-" and
// "."; quotes, also escaped once or twice ("\"", "\\\""); brackets; and
// separators ("=", ":", "=>", ":=", "->", runs of "=" and ":"). A name token
// is a name of kSecretNames, or a compound that joins one of its words to
// others with "_", "-", "." or a capital ("refresh_token", "client_secret",
// "db_password", "sessionId", "obj.password"); a word that only begins with
// a name ("tokenizer:", "tokens") is not that name. Wherever a name stands
// (in quotes, in a subscript, after "$env:", a symbol's ":", "obj." or
// "ENV["), when its closing quotes and brackets are followed by a separator
// (blanks around it or not), it masks the value token after it whole: a
// quoted string up to its closing quote (curly quotes too), a group up to
// its close, a PEM block up to its END, otherwise the rest of the word. A
// tuple's first member ("('api_key', ...)") has its "," for a separator, an
// XML element ("<password>...</") its ">", a table's row its column bar
// (the value is the next cell), and a name alone in its word ("--api-key",
// "Token") the blank before the next word, unless that word is another
// option's name ("--api-key, --password"). A name that ends a masked value
// still masks its own; a masked value that holds a name but reads as a
// password (digits in it) masks itself only. A name of kGeneratedOnlyNames
// masks only a value that looks generated; a name that is an ordinary word
// too (kPluralNameEnds, kNameFirstWords: "passwords", "API key") after a
// separator, or else only a word that reads as a value. A record's "value"
// member is a name when the record is a cookie's or named for a secret
// (kCookieRecordMembers). Rules of whole words follow a command's password
// options (kPasswordOptions), a cookie jar line's fields, IMAP's "<tag>
// LOGIN", a log-in's "AUTH" (a mechanism and its response, or a user and a
// password) and a mail client's answer to the server's password prompt on
// a later line. Besides pairs: words of a known token shape are masked
// wherever they stand, also after a separator inside a word, and a private
// key from its BEGIN to its END, on one line or across lines.
#include "sidecar/redact.h"

#include <algorithm>
#include <optional>

namespace sidecar {

namespace {

constexpr std::string_view kRedacted = "[redacted]";

// Bytes the scans of this thread have examined (redaction_work).
thread_local std::size_t work_done = 0;
void count_work(std::size_t bytes) { work_done += bytes; }

char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
bool is_lower(char c) { return c >= 'a' && c <= 'z'; }
bool is_upper(char c) { return c >= 'A' && c <= 'Z'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_alnum(char c) { return is_lower(c) || is_upper(c) || is_digit(c); }
bool is_name_char(char c) { return is_alnum(c) || c == '_' || c == '-'; }
bool is_key_char(char c) { return is_name_char(c) || c == '.'; }
bool is_jwt_char(char c) { return is_alnum(c) || c == '-' || c == '.' || c == '=' || c == '_'; }

// Character sets of a few bytes, tested per byte: a loop here costs less
// than a library search called for every byte of a line.
constexpr bool one_of(char c, std::string_view set) {
  for (char s : set)
    if (c == s) return true;
  return false;
}

// The first position at or after `from` whose byte is (or, with `in` false,
// is not) one of `set`; npos when there is none.
std::size_t find_in(std::string_view t, std::string_view set, std::size_t from = 0, bool in = true) {
  for (std::size_t i = from; i < t.size(); ++i)
    if (one_of(t[i], set) == in) return i;
  return std::string_view::npos;
}

// The letters and digits of a text, lower-cased.
std::string squeeze(std::string_view text) {
  count_work(text.size());
  std::string out;
  for (char c : text)
    if (is_alnum(c)) out.push_back(ascii_lower(c));
  return out;
}

// Whether the letters and digits of `key`, lower-cased, hold `letters`
// ("Set-Cookie" holds "cookie").
bool holds_letters(std::string_view key, std::string_view letters) {
  count_work(key.size());
  for (std::size_t i = 0; i < key.size(); ++i) {
    std::size_t k = 0;
    for (std::size_t j = i; j < key.size() && k < letters.size(); ++j) {
      if (!is_alnum(key[j])) continue;
      if (ascii_lower(key[j]) != letters[k]) break;
      ++k;
    }
    if (k == letters.size()) return true;
  }
  return false;
}

bool equals_lower(std::string_view text, std::string_view lower) {
  if (text.size() != lower.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (ascii_lower(text[i]) != lower[i]) return false;
  return true;
}

// Whether a word ends between positions i - 1 and i of an alphanumeric run.
bool word_break(std::string_view s, std::size_t i) {
  const char a = s[i - 1], b = s[i];
  if (is_digit(a) != is_digit(b)) return true;
  if (is_lower(a) && is_upper(b)) return true;
  // "APIKey": the last capital of a run begins the next word.
  return is_upper(a) && is_upper(b) && i + 1 < s.size() && is_lower(s[i + 1]);
}

bool has_secret_word(std::string_view key) {
  std::size_t words = 0;
  std::string_view last;
  std::size_t i = 0;
  while (i < key.size()) {
    if (!is_alnum(key[i])) {
      ++i;
      continue;
    }
    const std::size_t start = i++;
    while (i < key.size() && is_alnum(key[i]) && !word_break(key, i)) ++i;
    const std::string_view word = key.substr(start, i - start);
    for (std::string_view w : kSecretWords)
      if (equals_lower(word, w)) return true;
    ++words;
    last = word;
  }
  // The key of something: "client_key", "encryptionKey", "AccountKey".
  return words >= 2 && equals_lower(last, kKeyWord);
}

// Characters stripped from both ends of a word before its shape is judged.
bool is_wrapping_char(char c) { return one_of(c, "\"'(),;[]"); }

// Curly quotes, opening and closing ones: an opening one's value ends at its
// closing one.
constexpr std::string_view kCurlyDoubleOpen = "\u201C", kCurlyDoubleClose = "\u201D";
constexpr std::string_view kCurlySingleOpen = "\u2018", kCurlySingleClose = "\u2019";
constexpr std::array<std::string_view, 4> kCurlyQuotes = {kCurlyDoubleOpen, kCurlyDoubleClose, kCurlySingleOpen,
                                                          kCurlySingleClose};

// The curly quote `t` starts (or, with `at_end`, ends) with: its length, or 0.
std::size_t curly_quote_len(std::string_view t, bool at_end) {
  for (std::string_view q : kCurlyQuotes)
    if (at_end ? t.ends_with(q) : t.starts_with(q)) return q.size();
  return 0;
}

// `t` without the characters `strip` holds and the curly quotes at its
// start (or, with `at_end`, at its end).
std::string_view strip_end(std::string_view t, bool (*strip)(char), bool at_end) {
  for (;;) {
    if (!t.empty() && strip(at_end ? t.back() : t.front())) {
      at_end ? t.remove_suffix(1) : t.remove_prefix(1);
    } else if (const std::size_t q = curly_quote_len(t, at_end); q != 0) {
      at_end ? t.remove_suffix(q) : t.remove_prefix(q);
    } else {
      return t;
    }
  }
}

std::string_view strip_wrapping(std::string_view t) {
  return strip_end(strip_end(t, is_wrapping_char, false), is_wrapping_char, true);
}

// A word without the mask an earlier pass put at its end: its length and
// shape are judged as they were then, so that masking again changes nothing.
std::string_view without_mask(std::string_view t) {
  if (t.ends_with(kRedacted)) t.remove_suffix(kRedacted.size());
  return t;
}

bool starts_with_lower(std::string_view text, std::string_view lower_prefix) {
  return text.size() >= lower_prefix.size() && equals_lower(text.substr(0, lower_prefix.size()), lower_prefix);
}

constexpr std::size_t kNowhere = std::string_view::npos;

// Judges whether the stretches t[begin, end) of one word have a secret's
// shape, with `end` fixed and `begin` growing from call to call. All calls
// together take time linear in the word: a word of many "=" or ":" has a
// value to judge after each, and judging each afresh took quadratic time.
class ShapeScan {
 public:
  ShapeScan(std::string_view t, std::size_t end) : t_(t.substr(0, end)) {
    count_work(t_.size());
    for (std::size_t i = 0; i < t_.size(); ++i) {
      const char c = t_[i];
      if (c == '.') {
        last_dot_ = i;
        ++dots_;
      }
      if (c == '-') ++dashes_;
      if (!is_jwt_char(c)) last_not_jwt_ = i;
      if (!is_alnum(c)) last_not_alnum_ = i;
    }
  }

  bool shaped(std::size_t begin) {
    advance(begin);
    const std::string_view c = t_.substr(begin);
    // a. e-mail address
    at_ = std::max(at_, begin);
    while (at_ < t_.size() && t_[at_] != '@') ++at_;
    if (at_ < t_.size() && at_ != begin && last_dot_ != kNowhere && last_dot_ > at_) return true;
    // b. our own API key
    if (starts_with_lower(c, kProductKeyPrefix) && dashes_ >= 2) return true;
    // c. an outside service's token
    const char first = c.empty() ? '\0' : ascii_lower(c.front());
    for (const auto& p : kTokenPrefixes)
      if (ascii_lower(p.prefix.front()) == first &&
          (p.exact_case ? c.starts_with(p.prefix) : starts_with_lower(c, p.prefix)))
        return true;
    // A mail delivery API key: its prefix and exactly 32 letters and digits.
    if (c.size() == kMailKeyPrefix.size() + kMailKeyLength && starts_with_lower(c, kMailKeyPrefix) &&
        last_not_alnum_ == begin + kMailKeyPrefix.size() - 1)
      return true;
    // d. a JSON Web Token
    if (c.size() >= 40 && dots_ == 2 && (last_not_jwt_ == kNowhere || last_not_jwt_ < begin)) return true;
    // e. an address with a password: scheme://user:password@host
    return has_password(begin);
  }

 private:
  // Drops what lies before `begin` from the counts.
  void advance(std::size_t begin) {
    for (; pos_ < begin; ++pos_) {
      if (t_[pos_] == '.') --dots_;
      if (t_[pos_] == '-') --dashes_;
    }
  }

  // Whether the first "://" at or after `begin` is followed by an authority
  // with a password; judged once for each "://".
  bool has_password(std::size_t begin) {
    if (scheme_ == kNowhere || scheme_ < begin) {
      scheme_ = t_.find("://", std::max(begin, searched_));
      searched_ = scheme_ == kNowhere ? t_.size() : scheme_;
      if (scheme_ == kNowhere) return false;
      const std::string_view rest = t_.substr(scheme_ + 3);
      const std::string_view authority = rest.substr(0, rest.find('/'));
      const auto at = authority.rfind('@');
      password_ = at != kNowhere && authority.substr(0, at).find(':') != kNowhere;
    }
    return password_;
  }

  std::string_view t_;
  std::size_t last_dot_ = kNowhere, last_not_jwt_ = kNowhere, last_not_alnum_ = kNowhere;
  std::size_t dots_ = 0, dashes_ = 0;  // in t_[pos_, end)
  std::size_t pos_ = 0;
  std::size_t at_ = 0;                  // the first '@' at or after the last begin
  std::size_t scheme_ = kNowhere, searched_ = 0;
  bool password_ = false;
};

// Whether `text` is one of `list` (lower case), in any case.
bool equals_lower_any(std::string_view text, const auto& list) {
  return std::any_of(list.begin(), list.end(), [&](std::string_view n) { return equals_lower(text, n); });
}

bool is_generated_only_name(std::string_view key) { return equals_lower_any(key, kGeneratedOnlyNames); }

// The value of a pair as far as its generated look is judged: without
// opening quotes and brackets, up to where the pair ends (a query's "&", a
// closing quote or bracket, a list's ";" or ",", a table's bar, another
// pair's "="; Base64's "=" padding stays). A byte of a curly quote ends it.
bool is_opener(char c) { return one_of(c, "\"'\\([{"); }
std::string_view value_extent(std::string_view v) {
  v = strip_end(v, is_opener, false);
  constexpr std::string_view kEnds = "&;,\"'\\)]}<>:|\xE2";
  std::size_t end = 0;
  while (end < v.size() && !one_of(v[end], kEnds)) {
    if (v[end] != '=') {
      ++end;
      continue;
    }
    std::size_t run = end;
    while (run < v.size() && v[run] == '=') ++run;
    if (run < v.size() && !one_of(v[run], kEnds)) break;
    end = run;
  }
  count_work(end + 1);
  return v.substr(0, end);
}

// The end of the run of `t` from `from` whose characters pass `keep`.
template <typename Pred>
std::size_t run_end(std::string_view t, std::size_t from, Pred keep) {
  while (from < t.size() && keep(t[from])) ++from;
  return from;
}

// Where the credential begins in what follows a kPathSecrets marker, or
// kNowhere when it does not have the path's shape.
std::size_t path_credential(std::string_view rest, PathShape shape) {
  switch (shape) {
    case PathShape::Segments: {
      const auto slash = rest.find('/');
      return slash != kNowhere && slash > 0 && slash + 1 < rest.size() ? slash + 1 : kNowhere;
    }
    case PathShape::IdAndToken:
    case PathShape::BotToken: {
      const std::size_t id = run_end(rest, 0, is_digit);
      const char between = shape == PathShape::IdAndToken ? '/' : ':';
      if (id == 0 || id >= rest.size() || rest[id] != between) return kNowhere;
      return run_end(rest, id + 1, is_name_char) - (id + 1) >= 8 ? 0 : kNowhere;
    }
  }
  return kNowhere;
}

// The first place at or after `from` where `t` holds `lower` in any case.
std::size_t find_lower(std::string_view t, std::string_view lower, std::size_t from) {
  count_work(t.size() - std::min(from, t.size()));
  for (std::size_t i = from; i + lower.size() <= t.size(); ++i)
    if (equals_lower(t.substr(i, lower.size()), lower)) return i;
  return kNowhere;
}

// An address whose path is the credential (kPathSecrets): where the mask
// begins, or kNowhere.
std::size_t secret_in_path(std::string_view t) {
  count_work(t.size());
  if (t.find('/') == kNowhere) return kNowhere;
  std::size_t from = kNowhere;
  for (const PathSecret& p : kPathSecrets) {
    for (auto at = find_lower(t, p.marker, 0); at != kNowhere && at < from; at = find_lower(t, p.marker, at + 1)) {
      const std::size_t rest = at + p.marker.size();
      if (const std::size_t credential = path_credential(t.substr(rest), p.shape); credential != kNowhere) {
        from = rest + credential;
        break;
      }
    }
  }
  return from;
}

// The length of the separator at `i`: a run of "=" and ":" with the ">" of
// "=>" after it, or "->"; 0 when none begins there.
std::size_t separator_len(std::string_view s, std::size_t i) {
  if (s[i] == '-') return i + 1 < s.size() && s[i + 1] == '>' ? 2 : 0;
  std::size_t j = i;
  while (j < s.size() && (s[j] == '=' || s[j] == ':')) ++j;
  if (j > i && s[j - 1] == '=' && j < s.size() && s[j] == '>') ++j;
  return j - i;
}

// A token's shape after a separator or a tag's ">" inside a word
// ("key=ghp_...", "{\"value\":\"xoxp-...\"}", "x->eyJ..."): where the mask
// begins (past the separator), or kNowhere.
std::size_t shape_after_separator(std::string_view t) {
  constexpr std::string_view kSeparators = "=:>";
  auto sep = find_in(t, kSeparators);
  if (sep == kNowhere) return kNowhere;
  // Where values end as judged: before a mask an earlier pass left, and
  // before closing quotes and brackets.
  std::size_t end = without_mask(t).size();
  while (end > 0 && is_wrapping_char(t[end - 1])) --end;
  ShapeScan shapes(t, end);
  for (; sep != kNowhere && sep + 1 < t.size(); sep = find_in(t, kSeparators, sep)) {
    // Each separator of a run ("=>", ":=") starts a value of its own; the
    // mask begins past the run.
    const std::size_t run = sep + std::max<std::size_t>(separator_len(t, sep), 1);
    for (; sep < run && sep + 1 < t.size(); ++sep) {
      std::size_t v = sep + 1;
      while (v < t.size() && is_wrapping_char(t[v])) ++v;
      if (v < end && end - v >= 8 && shapes.shaped(v)) return run;
    }
  }
  return kNowhere;
}

// A line with its percent-escapes of printable ASCII decoded, and for each
// of its bytes where in the line it came from.
struct Decoded {
  std::string text;
  std::vector<std::size_t> origin;  // one more: the line's end
};

int hex_digit(char c) {
  if (is_digit(c)) return c - '0';
  const char l = ascii_lower(c);
  return (l >= 'a' && l <= 'f') ? l - 'a' + 10 : -1;
}

// Blanks are never decoded, so the words of the decoded text are those of
// the text.
Decoded percent_decoded(std::string_view t) {
  count_work(t.size());
  Decoded d;
  d.text.reserve(t.size());
  d.origin.reserve(t.size() + 1);
  for (std::size_t i = 0; i < t.size();) {
    d.origin.push_back(i);
    const int hi = (t[i] == '%' && i + 2 < t.size()) ? hex_digit(t[i + 1]) : -1;
    const int lo = hi >= 0 ? hex_digit(t[i + 2]) : -1;
    const int byte = hi * 16 + lo;
    if (lo >= 0 && byte > 0x20 && byte < 0x7F) {
      d.text.push_back(static_cast<char>(byte));
      i += 3;
    } else {
      d.text.push_back(t[i]);
      ++i;
    }
  }
  d.origin.push_back(t.size());
  return d;
}

constexpr std::string_view kPemBegin = "-----BEGIN";
constexpr std::string_view kPemEnd = "-----END";
constexpr std::string_view kPemDashes = "-----";

// A PEM marker's label ("RSA PRIVATE KEY"): capitals, digits and blanks.
bool is_label_char(char c) { return is_upper(c) || is_digit(c) || c == ' '; }

// The label of a PEM marker, from `from` (past "-----BEGIN" or "-----END"),
// and where the marker ends: past the "-----" that closes it, or where the
// label's last word ends when none does; `last_word` where that word begins.
// Dashes that open the next marker do not close this one.
struct Marker {
  std::string_view label;
  bool closed;
  std::size_t end;
  std::size_t last_word;
};
Marker marker_at(std::string_view s, std::size_t from) {
  const std::size_t label_end = run_end(s, from, is_label_char);
  count_work(label_end - from + 1);
  const std::string_view rest = s.substr(label_end);
  const bool closed = rest.starts_with(kPemDashes) && !rest.starts_with(kPemBegin) && !rest.starts_with(kPemEnd);
  if (closed) return {s.substr(from, label_end - from), true, label_end + kPemDashes.size(), label_end};
  std::size_t end = label_end;
  while (end > from && s[end - 1] == ' ') --end;
  std::size_t last_word = end;
  while (last_word > from && s[last_word - 1] != ' ') --last_word;
  return {s.substr(from, end - from), false, end, last_word};
}

bool is_private_key(const Marker& m) { return m.closed && m.label.find("PRIVATE KEY") != kNowhere; }

// What closes an XML element's content.
constexpr std::string_view kElementEnd = "</";
// Quotes, escaped ones first (JSON logged inside a string, once or twice).
constexpr std::array<std::string_view, 9> kQuotes = {"\\\\\\\"",    "\\\"",           "\\'",
                                                     "\"",          "'",             kCurlyDoubleOpen,
                                                     kCurlyDoubleClose, kCurlySingleOpen, kCurlySingleClose};

// The quote that closes one opened as `q`.
std::string_view closing_quote(std::string_view q) {
  if (q == kCurlyDoubleOpen) return kCurlyDoubleClose;
  if (q == kCurlySingleOpen) return kCurlySingleClose;
  return q;
}

bool is_quote(char c) { return c == '"' || c == '\''; }

// Tokens as the scan tells them apart: a word token (letters, digits, "_",
// "-", "."), a quote, a separator, a key's "-----BEGIN", a table's column
// bar, any other byte.
enum class Tok { Key, Quote, Sep, Begin, Bar, Other };
struct Token {
  Tok kind;
  std::size_t end;
};

// Where a value that opens a quote, a group, a PEM block or an element's
// content closes: `at` the first byte of its close, `end` past it; `inside`
// where the value's content begins, past what opened it.
struct Close {
  std::size_t inside;
  bool found;
  std::size_t at, end;
};

// A name whose value is awaited.
struct Name {
  bool generated_only = false;  // its value is masked only when it looks generated
  bool weak = false;            // also an ordinary word: masks only what reads as a value
  bool authorization = false;   // a scheme and the credentials follow
  bool login = false;           // a log-in's "AUTH": a mechanism and a response, or a user and a password
  bool bare = false;            // alone in its word: the next word is its value
  bool listed = false;          // a tuple's or list's first member
  bool separated = false;       // a separator stands between it and its value
  bool cell = false;            // a table's column bar stands between: the value is the next cell
  bool in_cell = false;         // a column bar stands before it: it is a table's cell
  std::size_t word = 0;         // where its word begins
};

// Prefixes of string literals as a program prints them (b'...', r"...").
constexpr std::array<std::string_view, 6> kLiteralPrefixes = {"b", "r", "u", "f", "br", "rb"};

// Table column bars: "|" and the box-drawing ones.
constexpr std::array<std::string_view, 3> kBoxBars = {"\u2502", "\u2503", "\u2551"};

// The length of the column bar at `i`, or 0.
std::size_t bar_len(std::string_view s, std::size_t i) {
  if (s[i] == '|') return 1;
  if (s[i] != '\xE2') return 0;
  for (std::string_view b : kBoxBars)
    if (s.substr(i, b.size()) == b) return b.size();
  return 0;
}

// Where the first column bar in [from, to) of `s` begins, or kNowhere.
std::size_t find_bar(std::string_view s, std::size_t from, std::size_t to) {
  for (std::size_t i = from; i < to; ++i) {
    if (bar_len(s, i) == 0) continue;
    count_work(i - from + 1);
    return i;
  }
  count_work(to - from);
  return kNowhere;
}

// A word as the rules of whole words compare it: without its wrapping, a
// bytes literal's "b'" and the escaped line end a client printed after it
// ("b'334 UGFzc3dvcmQ6\r\n'"). A view into the word.
std::string_view bare_word(std::string_view w) {
  w = strip_wrapping(w);
  if (w.size() >= 2 && w[0] == 'b' && is_quote(w[1])) w = strip_wrapping(w.substr(1));
  while (w.ends_with("\\r") || w.ends_with("\\n")) w = strip_wrapping(w.substr(0, w.size() - 2));
  return w;
}

bool all_digits(std::string_view w) { return !w.empty() && std::all_of(w.begin(), w.end(), is_digit); }

// An IMAP command's tag ("A001", "KLMB3"): letters and digits, both.
bool is_login_tag(std::string_view w) {
  if (w.empty() || w.size() > 16 || !std::all_of(w.begin(), w.end(), is_alnum)) return false;
  return std::any_of(w.begin(), w.end(), is_digit) && !all_digits(w);
}

// A server's reply code before a word ("250", "250-AUTH").
bool is_reply_code(std::string_view w) { return w.size() == 3 && all_digits(w); }

// What a mail client printed as its side of a log-in: Base64 of at least 4
// bytes that is no command word ("QUIT"): a digit, a sign or both cases.
bool is_login_payload(std::string_view w) {
  if (w.size() < 4 || w == kPasswordPrompt) return false;
  const std::size_t body = w.find_last_not_of('=');
  if (body == kNowhere || w.size() - body - 1 > 2) return false;
  const std::size_t pad = w.size() - body - 1;
  bool lower = false, upper = false, other = false;
  for (char c : w.substr(0, w.size() - pad)) {
    if (!is_alnum(c) && c != '+' && c != '/') return false;
    lower = lower || is_lower(c);
    upper = upper || is_upper(c);
    other = other || is_digit(c) || c == '+' || c == '/';
  }
  return !all_digits(w) && (pad > 0 || other || (lower && upper));
}

// A mark that a client's line follows ("send:", "C:", ">", "->").
bool is_send_mark(std::string_view w) {
  return w.ends_with(':') || w == ">" || w == "->" || w == ">>" || w == ">>>";
}

// Lines after a mail server's prompt for a password (or a log-in that gave
// no response) in which the client's answer is looked for.
constexpr int kLoginAnswerLines = 4;

// What a line hands on to the next.
struct LineCarry {
  bool in_key = false;  // inside a private key's block
  int login_wait = 0;   // lines left in which a mail client's credentials answer a prompt
};

// Records of a line whose "value" member is a secret: a cookie's (a "name"
// member and one of kCookieRecordMembers) or one whose "name" names a secret.
struct RecordMarks {
  std::vector<std::size_t> values;  // where such "value" keys begin
  std::vector<std::size_t> names;   // where the secret names that name such records begin
};

// Finds such records in one pass over the line: "{...}" and "(...)"
// (a repr's "Cookie(name='a', value='b')"), members "key: value" or
// "key=value", keys and values quoted or not.
RecordMarks secret_records(std::string_view s) {
  struct Open {
    explicit Open(bool is_record) : record(is_record) {}
    bool record;
    bool named = false, secret_name = false, cookie = false;
    std::size_t name_at = kNowhere;
    std::vector<std::size_t> values;
  };
  RecordMarks marks;
  std::vector<Open> open;
  const auto close = [&] {
    Open o = std::move(open.back());
    open.pop_back();
    if (!o.record || !o.named || o.values.empty() || !(o.secret_name || o.cookie)) return;
    marks.values.insert(marks.values.end(), o.values.begin(), o.values.end());
    if (o.secret_name) marks.names.push_back(o.name_at);
  };
  // Quotes, backslashes and blanks around keys and values.
  const auto skip_around = [&](std::size_t i, std::string_view also) {
    while (i < s.size()) {
      if (one_of(s[i], "\"'\\ \t") || one_of(s[i], also)) {
        ++i;
      } else if (const std::size_t q = curly_quote_len(s.substr(i), false); q != 0) {
        i += q;
      } else {
        break;
      }
    }
    return i;
  };
  const auto member = [&](Open& o, std::size_t k, std::size_t k_end, std::size_t sep) {
    const std::string_view key = s.substr(k, k_end - k);
    if (equals_lower_any(key, kRecordNameMembers)) {
      const std::size_t v = skip_around(sep, "=:>");
      const std::size_t v_end = run_end(s, v, is_key_char);
      o.named = true;
      o.name_at = v;
      o.secret_name = v_end > v && is_secret_name(s.substr(v, v_end - v));
    } else if (equals_lower_any(key, kCookieRecordMembers)) {
      o.cookie = true;
    } else if (equals_lower(key, kRecordValueMember)) {
      o.values.push_back(k);
    }
  };
  count_work(s.size());
  bool expect_key = false;
  for (std::size_t i = 0; i < s.size();) {
    const char c = s[i];
    if (one_of(c, "{([")) {
      open.emplace_back(c != '[');
      expect_key = c != '[';
      ++i;
    } else if (one_of(c, "})]")) {
      if (!open.empty()) close();
      expect_key = false;
      ++i;
    } else if (c == ',') {
      expect_key = !open.empty() && open.back().record;
      ++i;
    } else if (expect_key && is_name_char(c)) {
      const std::size_t k_end = run_end(s, i, is_name_char);
      const std::size_t sep = skip_around(k_end, "");
      if (sep < s.size() && one_of(s[sep], ":=")) member(open.back(), i, k_end, sep);
      expect_key = false;
      i = k_end;
    } else if (expect_key) {
      const std::size_t next = skip_around(i, "");
      if (next == i) expect_key = false;
      i = std::max(next, i + 1);
    } else {
      ++i;
    }
  }
  while (!open.empty()) close();
  std::sort(marks.values.begin(), marks.values.end());
  std::sort(marks.names.begin(), marks.names.end());
  return marks;
}

bool is_marked(const std::vector<std::size_t>& marks, std::size_t at) {
  return std::binary_search(marks.begin(), marks.end(), at);
}

// The scan of one line (see the rule at the top). Writes the line with its
// masks to `out`.
class LineScan {
 public:
  // `line` as written; `s` the text that is judged (percent-escapes decoded),
  // `origin` where in `line` each byte of `s` came from (empty: the same place).
  LineScan(std::string_view line, std::string_view s, const std::vector<std::size_t>& origin, std::string& out)
      : line_(line), s_(s), origin_(origin), out_(out), n_(s.size()) {
    if (s_.find_first_of("{(") != kNowhere) records_ = secret_records(s_);
  }

  // Scans the line, which begins as `carry` says (inside a private key's
  // block, after a mail server's prompt); returns what it hands on.
  LineCarry run(const LineCarry& carry) {
    login_wait_ = carry.login_wait;
    std::size_t i = 0;
    if (carry.in_key) i = key_span(0, key_end(0));
    while (i < n_) {
      count_work(1);
      // A word runs up to the blank begin_word found.
      if (!in_word_ || i >= we_) {
        if (const std::size_t wl = whitespace_len(s_, i); wl != 0) {
          if (in_word_) end_word(i);
          emit(i, i + wl);
          i += wl;
          continue;
        }
        if (!in_word_) begin_word(i);
      }
      if (i < skip_to_) {
        ++i;
        continue;
      }
      i = step(i);
    }
    if (in_word_) end_word(n_);
    const int wait = login_answered_ ? 0 : login_prompted_ ? kLoginAnswerLines : std::max(login_wait_ - 1, 0);
    return {open_key_, wait};
  }

 private:
  std::size_t at(std::size_t p) const { return origin_.empty() ? p : origin_[p]; }

  void emit(std::size_t from, std::size_t to) {
    if (from == to) return;
    out_.append(line_.substr(at(from), at(to) - at(from)));
    masked_last_ = false;
  }
  void emit_mask() {
    if (!masked_last_) out_.append(kRedacted);
    masked_last_ = true;
  }

  void begin_word(std::size_t ws) {
    in_word_ = true;
    prev_word_end_ = words_ == 0 ? kNowhere : we_;
    ws_ = ws;
    we_ = ws;
    while (we_ < n_ && whitespace_len(s_, we_) == 0) ++we_;
    count_work(we_ - ws);
    mask_ = ws < masked_until_ ? ws : kNowhere;
    named_seen_ = cookie_seen_ = false;
    // A value that closes in this word: the word is read again from its start.
    if (skip_to_ > ws && skip_to_ < we_ && rescan_) {
      skip_to_ = ws;
      rescan_ = false;
    }
    // In a table, a column bar between the scheme and the credentials parts
    // their cells.
    const bool cell_bar = (name_.cell || name_.in_cell) && we_ > ws && bar_len(s_, ws) == we_ - ws;
    if (next_word_ && !cell_bar) {
      next_word_ = false;
      // A name that ended the word before still counts: "Auth \"AUTH\" \"user\" \"pw\"".
      if (await_ == Await::None || name_.generated_only) name_ = {};
      await_ = Await::Value;
      name_.separated = true;
    }
    prev2_word_ = prev_word_;
    prev_word_ = word_;
    word_ = bare_word(s_.substr(ws_, we_ - ws_));
    ++words_;
    word_rules();
  }

  // Rules of whole words, judged as a word begins: a table cell's further
  // words, a tool's password option and its value, a cookie jar line's
  // value, an IMAP log-in's credentials, a mail client's answer to a prompt.
  // Each rule follows every word, whatever another one masks.
  void word_rules() {
    const std::string_view w = word_;
    bool whole = false;                             // a cell's word
    std::size_t from = kNowhere, quote = kNowhere;  // a value's start, and the quote it is in
    if (cell_run_) {
      const std::size_t bar = find_bar(s_, ws_, we_);
      cell_run_ = bar == kNowhere;
      whole = bar != ws_;
    }
    if (option_value_) {
      option_value_ = false;
      if (!is_option_word(w)) from = ws_;
    }
    if (login_words_ > 0 && --login_words_ == 0) from = ws_;
    if (jar_value(w)) from = ws_;
    // A client sends its commands in capitals; in small letters only after a short tag ("a1 login").
    if (is_login_tag(prev_word_) && (w == "LOGIN" || w == "AUTHENTICATE" ||
                                     (prev_word_.size() <= 5 && (equals_lower(w, "login") || equals_lower(w, "authenticate")))))
      login_words_ = 2;
    if (equals_lower_any(w, kLoginMechanisms) || login_wait_ > 0) {
      const bool last = next_word_start(we_) == n_;
      // A mail client's answer to the prompt above: the line's one word, or
      // its last after a mark of the client's side.
      if (last && login_wait_ > 0 && is_login_payload(w) && (words_ == 1 || is_send_mark(prev_word_))) {
        login_answered_ = true;
        from = ws_;
      }
      // A log-in whose mechanism ends the line: the server prompts, the
      // client answers below.
      if (last && equals_lower_any(w, kLoginMechanisms) &&
          (equals_lower(prev_word_, "auth") || equals_lower(prev_word_, "authenticate")) && !is_reply_code(prev2_word_))
        login_prompted_ = true;
    }
    if (w == kPasswordPrompt) login_prompted_ = true;
    if (const auto [joined, quoted] = tool_rule(w); joined != kNowhere && from == kNowhere) {
      from = joined;
      quote = quoted;
    }
    // Inside a value masked from a word before, the word is that value's.
    if (ws_ < masked_until_) return;
    if (whole) return mask_word();
    if (from != kNowhere) swallow(from, quote);
  }

  // Masks the current word whole as a value.
  void mask_word() {
    mask_from(ws_);
    value_word_ = ws_;
  }

  // Masks a value from `v` in the current word as a whole, to the end of
  // its word or up to the close of a quote that opens at `q_at` (at `v`
  // when none is given). Its words are read as a value's: a pair in them
  // still masks its own, a name in them not the next word. A name before
  // that awaits this word as its value takes it as always (its quote, its
  // scheme's credentials).
  void swallow(std::size_t v, std::size_t q_at = kNowhere) {
    mask_from(v);
    value_word_ = ws_;
    if (await_ != Await::None && v == ws_) return;
    await_ = Await::None;
    // A value an earlier pass masked lost its closing quote with it.
    if (q_at == kNowhere || s_.substr(v, kRedacted.size()) == kRedacted) q_at = v;
    const std::size_t q = q_at < we_ ? opening_quote_len(q_at) : 0;
    if (q != 0) after_value(q_at, quote_close(s_.substr(q_at, q), q_at + q));
  }

  // A cookie jar's line: "<domain> TRUE /path TRUE <expiry> <name> <value>".
  // Whether `w` is such a line's value. Every word may begin the fields
  // anew, so each start is followed at once: bit k of jar_steps_ is set
  // when the last words were the first k fields after the domain.
  bool jar_value(std::string_view w) {
    const auto seen = [&](int k) { return (jar_steps_ >> k & 1U) != 0; };
    const bool flag = w == "TRUE" || w == "FALSE";
    unsigned next = flag ? 1U << 1 : 0U;
    if (seen(1) && w.starts_with('/')) next |= 1U << 2;
    if (seen(2) && flag) next |= 1U << 3;
    if (seen(3) && all_digits(w)) next |= 1U << 4;
    if (seen(4)) next |= 1U << 5;
    const bool value = seen(5);
    jar_steps_ = next;
    return value;
  }

  // Follows the command a word names (kPasswordOptions) up to a shell's
  // separator, and its password options: the next word is an option's
  // value, or the value is joined to the option in this word; then where
  // it begins and where the quote it is in opens (kNowhere for none).
  std::pair<std::size_t, std::size_t> tool_rule(std::string_view w) {
    const std::pair<std::size_t, std::size_t> none = {kNowhere, kNowhere};
    const std::string_view raw = s_.substr(ws_, we_ - ws_);
    if (raw == "|" || raw == "||" || raw == "&&" || raw == "&" || raw.ends_with(';')) {
      tool_ = nullptr;
      return none;
    }
    std::string_view base = w.substr(w.rfind('/') == kNowhere ? 0 : w.rfind('/') + 1);
    if (base.ends_with(".exe")) base.remove_suffix(4);
    for (const PasswordOptions& t : kPasswordOptions) {
      if (base != t.tool) continue;
      tool_ = &t;
      tool_ready_ = t.subcommand.empty();
      return none;
    }
    if (tool_ == nullptr) return none;
    if (!tool_ready_) {
      tool_ready_ = w == tool_->subcommand;
      return none;
    }
    for (std::string_view o : tool_->options) {
      if (o.empty()) continue;
      if (w == o) {
        option_value_ = true;
        return none;
      }
      // Joined: "-pPASS", "--user=ana:PASS".
      const std::size_t joint = o.starts_with("--") ? 1 : 0;
      if (w.size() <= o.size() + joint || !w.starts_with(o) || (joint == 1 && w[o.size()] != '=')) continue;
      const std::size_t at = static_cast<std::size_t>(w.data() - s_.data());
      // Quoted whole: "'-pmy pass'".
      const bool quoted = at > ws_ && opening_quote_len(ws_) != 0;
      return {at + o.size() + joint, quoted ? ws_ : kNowhere};
    }
    return none;
  }

  // Where the word at or after `p` begins (n_ when none does).
  std::size_t next_word_start(std::size_t p) const {
    const std::size_t from = p;
    while (p < n_) {
      const std::size_t wl = whitespace_len(s_, p);
      if (wl == 0) break;
      p += wl;
    }
    count_work(p - from);
    return p;
  }

  // Ends the current word at `end` (a blank, the line's end or a key's
  // BEGIN): judges its shape and writes it.
  void end_word(std::size_t end) {
    in_word_ = false;
    if (word_name_) {
      name_ = *word_name_;
      await_ = Await::Separator;
      word_name_.reset();
    }
    if (end == ws_) return;
    const std::string_view t = s_.substr(ws_, end - ws_);
    // The word's own shape: a token, an e-mail address, an address with a
    // password. A word that masks a pair's value keeps the name unless what
    // stands before the value has such a shape itself ("ghp_...:token=").
    if (mask_ == kNowhere && shaped(t)) mask_ = ws_;
    if (mask_ != ws_) {
      const std::size_t from = std::min(shape_after_separator(t), secret_in_path(t));
      if (from != kNowhere) mask_from(ws_ + from);
    }
    if (mask_ != kNowhere && mask_ > ws_) {
      std::string_view before = s_.substr(ws_, mask_ - ws_);
      while (!before.empty() && one_of(before.back(), "=:>")) before.remove_suffix(1);
      if (shaped(before)) mask_ = ws_;
    }
    if (mask_ == kNowhere || mask_ >= end) {
      emit(ws_, end);
      return;
    }
    emit(ws_, mask_);
    emit_mask();
  }

  void mask_from(std::size_t p) { mask_ = std::min(mask_, p); }

  // Whether a word, or what stands before its mask, has a secret's shape
  // once stripped of wrapping and of a mask an earlier pass left.
  static bool shaped(std::string_view t) {
    const std::string_view c = strip_wrapping(without_mask(t));
    return c.size() >= 8 && has_secret_shape(c);
  }

  // Masks [a, b) as one (a private key), the word before it judged on its
  // own. Returns where the scan goes on.
  std::size_t span(std::size_t a, std::size_t b) {
    if (!in_word_) begin_word(a);
    end_word(a);
    emit_mask();
    return b;
  }

  // Finds the next "-----BEGIN" at or after `i` once the last one found lies
  // behind (the scan only moves on).
  void refresh_begin(std::size_t i) {
    if (begin_searched_ && (next_begin_ == kNowhere || next_begin_ >= i)) return;
    begin_searched_ = true;
    next_begin_ = s_.find(kPemBegin, i);
    count_work((next_begin_ == kNowhere ? n_ : next_begin_) - i);
  }

  Token token_at(std::size_t i) const {
    if (i == next_begin_) return {Tok::Begin, i + kPemBegin.size()};
    if (const std::size_t sep = separator_len(s_.substr(0, we_), i); sep != 0) return {Tok::Sep, i + sep};
    if (is_key_char(s_[i])) {
      // A word token ends before "->" and before a key's BEGIN.
      std::size_t e = i;
      while (e < we_ && is_key_char(s_[e]) && !(s_[e] == '-' && e + 1 < we_ && s_[e + 1] == '>')) ++e;
      if (next_begin_ > i && next_begin_ < e) e = next_begin_;
      return {Tok::Key, e};
    }
    if (const std::size_t q = quote_len(i); q != 0) return {Tok::Quote, i + q};
    if (const std::size_t bar = bar_len(s_, i); bar != 0) return {Tok::Bar, i + bar};
    return {Tok::Other, i + 1};
  }

  std::size_t quote_len(std::size_t i) const {
    if (!one_of(s_[i], "\"'\\\xE2")) return 0;
    for (std::string_view q : kQuotes)
      if (s_.substr(i, q.size()) == q) return q.size();
    return 0;
  }

  // A quote at `i` that can open a value (not a closing curly one).
  std::size_t opening_quote_len(std::size_t i) const {
    const std::size_t q = quote_len(i);
    const std::string_view quote = s_.substr(i, q);
    return quote == kCurlyDoubleClose || quote == kCurlySingleClose ? 0 : q;
  }

  // One token at `i`, with what it does to the line. Returns where the next
  // token begins.
  std::size_t step(std::size_t i) {
    refresh_begin(i);
    const Token t = token_at(i);
    count_work(t.end - i);
    if (await_ != Await::None) {
      if (t.kind == Tok::Sep) {
        // "password = x", "'k' => 'v'": the separator stands alone.
        await_ = Await::Value;
        name_.separated = true;
        return t.end;
      }
      // "params[ \"token\" ] = x": closing brackets a blank apart from
      // the name still stand before its separator.
      if (await_ == Await::Separator && one_of(s_[i], ")]}")) return t.end;
      // "| password | x |": a column bar alone in its word stands before
      // the name's cell.
      if (t.kind == Tok::Bar && i == ws_ && t.end == we_ && name_.in_cell) {
        await_ = Await::Value;
        name_.cell = true;
        return t.end;
      }
      const bool take = await_ == Await::Value || name_.bare;
      await_ = Await::None;
      // Inside a masked value, a value is masked with it.
      if (take && i >= masked_to_ && takes(i)) {
        if (const std::size_t next = take_value(i); next != i) return next;
      }
    }
    switch (t.kind) {
      case Tok::Begin:
        return i < masked_to_ ? t.end : private_key(i, t.end);
      case Tok::Key:
        return key_token(i, t.end);
      case Tok::Sep:
        cookie_pair(i, t.end);
        return t.end;
      default:
        return t.end;
    }
  }

  // After a cookie header every "name=value" has its value masked (at the
  // word's first "=", separator [sep, value)), or the whole pair when its
  // name looks like a token; Set-Cookie attributes stay.
  void cookie_pair(std::size_t sep, std::size_t value) {
    if (!cookies_ || cookie_seen_) return;
    const std::size_t eq = s_.substr(sep, value - sep).find('=');
    if (eq == kNowhere) return;
    cookie_seen_ = true;
    const std::string_view key = strip_wrapping(s_.substr(ws_, sep + eq - ws_));
    if (equals_lower_any(key, kCookieAttributes)) return;
    if (has_secret_shape(key)) {
      mask_from(ws_);
      return;
    }
    if (value < we_) mask_from(value);
  }

  // A word token at [a, b): a name, when a separator, a tuple's ",", an
  // element's ">" or the word's end follows its closing quotes and brackets.
  std::size_t key_token(std::size_t a, std::size_t b) {
    // A string literal's prefix ("b'AUTH PLAIN ...'") is no word of its own.
    if (a == ws_ && b < we_ && is_quote(s_[b]) && equals_lower_any(s_.substr(a, b - a), kLiteralPrefixes)) return b;
    const bool first = !named_seen_;
    named_seen_ = named_seen_ || std::any_of(s_.begin() + a, s_.begin() + b, is_name_char);
    std::size_t c = b;
    for (;;) {
      if (c >= we_) break;
      if (const std::size_t q = quote_len(c); q != 0) {
        c += q;
      } else if (one_of(s_[c], ")]}")) {
        ++c;
      } else {
        break;
      }
    }
    count_work(c - b);
    const std::size_t sep = c < we_ ? separator_len(s_.substr(0, we_), c) : 0;
    // "|password|x|": a column bar right after the name.
    const std::size_t bar = c < we_ && sep == 0 && in_cell(a) ? bar_len(s_.substr(0, we_), c) : 0;
    const bool element = a > ws_ && s_[a - 1] == '<' && b + 1 < we_ && s_[b] == '>' && s_[b + 1] != '<';
    const bool comma = c < we_ && s_[c] == ',';
    // Alone in its word, punctuation aside: "--api-key", "'password'", "Token:", "(password).".
    const bool alone = first && run_end(s_.substr(0, we_), c, [](char ch) { return !is_name_char(ch); }) == we_;
    if (sep == 0 && bar == 0 && !element && !comma && !alone && c != we_) return b;
    // The name of a record named for a secret is that record's, not a name of its own.
    if (is_marked(records_.names, a)) return b;
    const std::string_view key = s_.substr(a, b - a);
    const bool secret = is_marked(records_.values, a) || is_secret_name(key);
    // "passwords", "API key": names that are ordinary words too.
    const bool weak = !secret && (is_plural_secret_name(key) || (first && equals_lower_any(key, kNameSecondWords) &&
                                                                 equals_lower_any(prev_word_, kNameFirstWords)));
    // A word masked as a value (quoted or not) masks the next word too when it reads
    // as a name ("token token x", "= --api-key x"), not when it holds digits as a
    // password does ("Rt00t-pass-2026", "'pass-word-9'"): that masks itself only.
    const bool bare = alone && (ws_ != value_word_ || weak || std::none_of(key.begin(), key.end(), is_digit));
    // "obj.code": the last part names it.
    if (!secret && !weak && !is_generated_only_name(key.substr(key.rfind('.') == kNowhere ? 0 : key.rfind('.') + 1)))
      return b;
    const bool tuple = sep == 0 && bar == 0 && !element && comma && is_tuple_name(a, b);
    if (sep == 0 && bar == 0 && !element && !tuple && !bare && c != we_) return b;
    Name name;
    name.generated_only = !secret && !weak;
    name.weak = weak;
    name.authorization = secret && holds_letters(key, "authorization");
    name.login = secret && bare && equals_lower(key, "auth");
    name.bare = bare;
    name.listed = tuple;
    name.separated = sep != 0;
    name.cell = bar != 0;
    name.in_cell = in_cell(a);
    name.word = ws_;
    name_ = name;
    // A cookie header's pairs follow it.
    if (secret && holds_letters(key, "cookie")) cookies_ = true;
    if (element) return a < masked_to_ ? b : element_value(b + 1);
    if (sep != 0 || bar != 0 || tuple) {
      if (sep != 0) cookie_pair(c, c + sep);
      await_ = Await::Value;
      return c + (sep != 0 ? sep : bar != 0 ? bar : 1);
    }
    word_name_ = name;
    return c;
  }

  // Whether a column bar stands right before the name at `a`, quotes aside,
  // in its word or ending the word before: the name is a table's cell
  // ("| password |"), not a word before a shell's pipe ("$PASSWORD | cmd").
  bool in_cell(std::size_t a) const {
    std::size_t i = a;
    while (i > ws_ && is_quote(s_[i - 1])) --i;
    const auto bar_ends_at = [this](std::size_t e) {
      return e > 0 && (s_[e - 1] == '|' || (e >= 3 && bar_len(s_, e - 3) == 3));
    };
    if (i > ws_) return bar_ends_at(i);
    return prev_word_end_ != kNowhere && bar_ends_at(prev_word_end_);
  }

  // Whether the value awaited at `v` is taken. After a separator, a column
  // bar or a scheme it is; after a name alone or a list's first member not
  // when it is another option's name ("--api-key, --password"); and a name
  // that is an ordinary word too takes only what reads as a value.
  bool takes(std::size_t v) const {
    if (name_.separated || name_.cell) return true;
    const std::string_view word = s_.substr(v, we_ - v);
    if (is_option_word(word)) return false;
    return !name_.weak || opening_quote_len(v) != 0 || one_of(s_[v], "[{") || looks_like_value(word);
  }

  // Whether the name at [a, b) is the quoted first member of a tuple or
  // list, "(\"api_key\", ...)", also with escaped quotes.
  bool is_tuple_name(std::size_t a, std::size_t b) const {
    if (a < 2 || !is_quote(s_[a - 1])) return false;
    std::size_t open = a - 1;
    while (open > 0 && s_[open - 1] == '\\') --open;
    if (open == 0 || !one_of(s_[open - 1], "([")) return false;
    while (b < we_ && s_[b] == '\\') ++b;
    return b < we_ && is_quote(s_[b]);
  }

  // The value of the awaited name, starting at `v` in the current word: masks
  // it and returns where the scan goes on, or `v` when the scan reads on from
  // the value itself (a word's value, or one that stays).
  std::size_t take_value(std::size_t v) {
    const Name name = name_;
    const bool opens = opening_quote_len(v) != 0 || one_of(s_[v], "([{") || s_.substr(v, kPemBegin.size()) == kPemBegin;
    // The next word that is a secret pair of its own masks its own value:
    // "token api_key=x", "code refresh_token=\"...\"".
    if (!opens && v == ws_ && is_pair_of_its_own(v)) return v;
    if (name.generated_only && !looks_generated(value_extent(s_.substr(v, we_ - v)))) return v;
    mask_from(v);
    // An Authorization header's value is a scheme and the credentials; so is
    // any secret's value that is a scheme ("token=Bearer abc"). A value that
    // runs past its word holds both.
    const std::string_view word = strip_wrapping(s_.substr(v, we_ - v));
    if (!name.generated_only && ((name.authorization && ws_ != name.word) || equals_lower_any(word, kAuthSchemes)))
      next_word_ = true;
    if (name.login && ws_ != name.word && login_goes_on(bare_word(word))) next_word_ = true;
    value_word_ = ws_;
    if (opens) return after_value(v, value_close(v));
    // A cell's words are its value, up to the next column bar.
    if (name.cell) cell_run_ = find_bar(s_, v, we_) == kNowhere;
    return v;
  }

  // After a log-in's "AUTH" and the word it masked (`value`): whether the
  // next word is credentials too. After a mechanism it is its response,
  // unless it is another mechanism (a server's list of them); after a user
  // the password, when it is quoted or ends the line.
  bool login_goes_on(std::string_view value) const {
    const std::size_t next = next_word_start(we_);
    if (next == n_) return false;
    std::size_t end = next;
    while (end < n_ && whitespace_len(s_, end) == 0) ++end;
    count_work(end - next);
    const std::string_view w = bare_word(s_.substr(next, end - next));
    if (equals_lower_any(value, kLoginMechanisms)) return !w.empty() && !equals_lower_any(w, kLoginMechanisms);
    return opening_quote_len(next) != 0 || next_word_start(end) == n_;
  }

  // An element named for a secret: its content up to "</".
  std::size_t element_value(std::size_t v) {
    if (name_.generated_only && !looks_generated(value_extent(s_.substr(v, we_ - v)))) return v;
    mask_from(v);
    // A content an earlier pass masked lost its closing tag with it.
    if (s_.substr(v, we_ - v) == kRedacted) return v;
    const std::size_t at = s_.find(kElementEnd, v);
    count_work((at == kNowhere ? n_ : at) - v);
    return after_value(v, {v, at != kNowhere, at, at == kNowhere ? n_ : at + kElementEnd.size()});
  }

  // Whether the word from `v` holds a secret pair before anything else: its
  // first "=" or ":" follows a name, with a value in the word after it.
  bool is_pair_of_its_own(std::size_t v) const {
    const std::string_view t = s_.substr(v, we_ - v);
    const std::size_t sep = find_in(t, "=:");
    count_work(sep == kNowhere ? t.size() : sep);
    if (sep == kNowhere) return false;
    const std::size_t value = find_in(t, "=:", sep, false);
    if (value == kNowhere) return false;
    std::size_t end = sep;
    while (end > 0 && one_of(t[end - 1], "\"')]\\")) --end;
    std::size_t start = end;
    while (start > 0 && is_key_char(t[start - 1])) --start;
    const std::string_view key = t.substr(start, end - start);
    if (key.empty()) return false;
    return is_secret_name(key) || (is_generated_only_name(key) && looks_generated(value_extent(t.substr(value))));
  }

  // Where a value at `v` that opens a quote, a group or a PEM block closes.
  Close value_close(std::size_t v) const {
    if (const std::size_t q = opening_quote_len(v); q != 0) return quote_close(s_.substr(v, q), v + q);
    if (const auto kind = std::string_view("([{").find(s_[v]); kind != kNowhere) return group_close(v, kind);
    const std::size_t at = s_.find(kPemEnd, v + kPemBegin.size());
    count_work((at == kNowhere ? n_ : at) - v);
    return {v + kPemBegin.size(), at != kNowhere, at, at == kNowhere ? n_ : at + kPemEnd.size()};
  }

  // The quote that closes one opened as `q`: the same escaped quote, the
  // closing curly quote of an opening one, or a plain one that no backslash
  // escapes and no letter or digit follows ("it's", "it\u2019s" go on).
  Close quote_close(std::string_view q, std::size_t from) const {
    const std::string_view closer = closing_quote(q);
    const bool escaped = q.front() == '\\';
    std::size_t i = s_.find(closer, from);
    while (!escaped && i != kNowhere &&
           ((i > 0 && s_[i - 1] == '\\') || (i + closer.size() < n_ && is_alnum(s_[i + closer.size()]))))
      i = s_.find(closer, i + 1);
    count_work((i == kNowhere ? n_ : i) - from);
    return {from, i != kNowhere, i, i == kNowhere ? n_ : i + closer.size()};
  }

  // The bracket that closes the group opened at `v` ("(", "[" or "{").
  Close group_close(std::size_t v, std::size_t kind) const {
    const char open = "([{"[kind], close = ")]}"[kind];
    std::size_t depth = 0;
    for (std::size_t i = v; i < n_; ++i) {
      if (s_[i] == open) ++depth;
      if (s_[i] == close && --depth == 0) {
        count_work(i - v);
        return {v + 1, true, i, i + 1};
      }
    }
    count_work(n_ - v);
    return {v + 1, false, n_, n_};
  }

  // After a value masked up to its close. The scan reads on in the word
  // where the value closes, so that a name ending that word still masks its
  // own value: in the value's own word from its content, in a later word
  // from that word's start, the words up to it masked; up to the close it
  // takes no value of its own. With no close the rest of the line is
  // masked, and a private key opened in it goes on across lines.
  std::size_t after_value(std::size_t v, const Close& close) {
    if (!close.found || close.at >= we_) next_word_ = false;
    if (!close.found) {
      masked_until_ = skip_to_ = n_;
      if (opens_private_key(v)) open_key_ = true;
      return we_;
    }
    masked_to_ = close.end;
    if (close.at < we_) return close.inside;
    masked_until_ = close.at + 1;
    skip_to_ = close.at;
    rescan_ = true;
    return we_;
  }

  // Whether a private key's BEGIN at or after `from` has no END after it.
  bool opens_private_key(std::size_t from) const {
    const std::size_t last_end = s_.rfind(kPemEnd);
    count_work(n_ - from);
    for (auto b = s_.find(kPemBegin, from); b != kNowhere; b = s_.find(kPemBegin, b + 1)) {
      const Marker m = marker_at(s_, b + kPemBegin.size());
      if (is_private_key(m) && (last_end == kNowhere || last_end < m.end)) return true;
    }
    return false;
  }

  // Past a key's "-----END ...-----" at or after `from` (past its label
  // when no dashes close it); not found when there is none.
  Close key_end(std::size_t from) const {
    const std::size_t at = s_.find(kPemEnd, from);
    if (at == kNowhere) {
      count_work(n_ - from);
      return {from, false, n_, n_};
    }
    count_work(at - from);
    return {from, true, at, marker_at(s_, at + kPemEnd.size()).end};
  }

  // Masks a private key from `b` up to its END (or the line's end) as one.
  // An END that no dashes close may end in a name ("-----END EC PRIVATE
  // PASSWORD: x") or in a log-in ("-----END A1 LOGIN ana pass"): its
  // label's words are read again, masked, so that they still mask what
  // follows them.
  std::size_t key_span(std::size_t b, const Close& end) {
    if (!end.found) open_key_ = true;
    const std::size_t next = span(b, end.end);
    if (!end.found) return next;
    const Marker m = marker_at(s_, end.at + kPemEnd.size());
    if (m.closed || m.last_word >= m.end) return next;
    masked_until_ = std::max(masked_until_, m.end);
    masked_to_ = std::max(masked_to_, m.end);
    return end.at + kPemEnd.size() + m.label.find_first_not_of(' ');
  }

  // "-----BEGIN" at [b, e): a private key's is masked as one up to its END,
  // whatever stands between (escaped line breaks, blanks), or to the line's
  // end, and then on across lines.
  std::size_t private_key(std::size_t b, std::size_t e) {
    const Marker begin = marker_at(s_, e);
    if (!is_private_key(begin)) return e;
    return key_span(b, key_end(begin.end));
  }

  enum class Await { None, Separator, Value };

  std::string_view line_, s_;
  const std::vector<std::size_t>& origin_;
  std::string& out_;
  const std::size_t n_;

  // The word being read: [ws_, we_), masked from mask_.
  bool in_word_ = false;
  std::size_t ws_ = 0, we_ = 0, mask_ = kNowhere;
  bool named_seen_ = false;   // a word token with letters, digits, "_" or "-" came before in this word
  bool cookie_seen_ = false;  // the word's first "=" after a cookie header was judged
  std::optional<Name> word_name_;  // a name that ends the word, awaiting its separator

  Await await_ = Await::None;
  Name name_;
  bool next_word_ = false;  // the next word is a value too (Authorization)
  bool cookies_ = false;    // after a cookie header

  // A value that runs past its word: words that start before masked_until_
  // are masked whole, bytes before skip_to_ are not read (but the word of
  // the close, with rescan_).
  std::size_t masked_until_ = 0, skip_to_ = 0;
  bool rescan_ = false;
  std::size_t masked_to_ = 0;  // the end of the masked value the scan is reading in

  std::size_t next_begin_ = kNowhere;
  bool begin_searched_ = false;
  bool open_key_ = false;
  bool masked_last_ = false;

  RecordMarks records_;
  std::size_t value_word_ = kNowhere;  // where a word masked whole as a value begins
  // The current word and the two before it, as bare_word gives them.
  std::string_view word_, prev_word_, prev2_word_;
  std::size_t prev_word_end_ = kNowhere;
  std::size_t words_ = 0;
  bool cell_run_ = false;                   // the words up to a column bar are a cell's value
  const PasswordOptions* tool_ = nullptr;  // the command the line runs
  bool tool_ready_ = false;                 // its subcommand (if any) came
  bool option_value_ = false;               // the next word is a password option's value
  int login_words_ = 0;                     // words up to an IMAP log-in's credentials
  unsigned jar_steps_ = 0;                  // fields of a cookie jar's line seen, for each start
  int login_wait_ = 0;                      // as carried in
  bool login_prompted_ = false, login_answered_ = false;
};

// The line with its secrets masked once; `carry` what the line above handed
// on, and on return what this one hands on.
std::string redact_once(std::string_view line, LineCarry& carry) {
  std::string out;
  out.reserve(line.size() + 16);
  static const std::vector<std::size_t> kSamePlaces;
  if (line.find('%') == kNowhere) {
    carry = LineScan(line, line, kSamePlaces, out).run(carry);
  } else {
    const Decoded d = percent_decoded(line);
    carry = LineScan(line, d.text, d.origin, out).run(carry);
  }
  return out;
}

// `line` masked until nothing changes: what a mask leaves of a word can have
// another shape ("eyJ...=" once its tail is gone), and a masked line is final.
std::string redact_line(std::string_view line, LineCarry& carry) {
  std::string out = redact_once(line, carry);
  if (out == line) return out;
  for (int pass = 0; pass < 8; ++pass) {
    LineCarry fresh;
    std::string again = redact_once(out, fresh);
    if (again == out) break;
    out = std::move(again);
  }
  return out;
}

}  // namespace

bool is_secret_name(std::string_view key) {
  // The names' letters and digits, lower-cased, filed by their last byte.
  static const auto names_ending_in = [] {
    std::array<std::vector<std::string>, 256> by_last;
    // Made once, not part of any line's work.
    const std::size_t work = work_done;
    for (std::string_view n : kSecretNames) {
      std::string letters = squeeze(n);
      by_last[static_cast<unsigned char>(letters.back())].push_back(std::move(letters));
    }
    work_done = work;
    return by_last;
  }();
  count_work(key.size());
  // A name counts where a part of the key ends: its letters, read back from
  // there, across the key's punctuation ("db_password", "api-key", "sessionId").
  const auto ends_at = [key](std::size_t e, std::string_view n) {
    std::size_t k = n.size();
    for (std::size_t i = e + 1; i-- > 0 && k > 0;)
      if (is_alnum(key[i]) && ascii_lower(key[i]) != n[--k]) return false;
    return k == 0;
  };
  for (std::size_t i = 0; i < key.size(); ++i) {
    if (!is_alnum(key[i])) continue;
    if (i + 1 < key.size() && is_alnum(key[i + 1]) && !word_break(key, i + 1)) continue;
    for (std::string_view n : names_ending_in[static_cast<unsigned char>(ascii_lower(key[i]))])
      if (ends_at(i, n)) return true;
  }
  return has_secret_word(key);
}

bool looks_generated(std::string_view v) {
  count_work(v.size());
  if (v.size() < 8) return false;
  int turns = 0;
  bool letters = false;
  bool base64 = v.back() == '=';
  for (std::size_t i = 0; i < v.size(); ++i) {
    const char c = v[i];
    if (!is_alnum(c) && !one_of(c, "+/=_.~-")) return false;
    letters = letters || is_lower(c) || is_upper(c);
    base64 = base64 || c == '+';
    if (i == 0 || !is_alnum(c) || !is_alnum(v[i - 1])) continue;
    const char a = v[i - 1];
    if ((is_lower(a) && is_upper(c)) || is_digit(a) != is_digit(c)) ++turns;
  }
  return letters && (turns >= 3 || (base64 && v.size() >= 12));
}

bool is_plural_secret_name(std::string_view key) {
  if (key.size() < 2 || ascii_lower(key.back()) != 's') return false;
  const std::string_view singular = key.substr(0, key.size() - 1);
  if (!is_secret_name(singular)) return false;
  const std::string letters = squeeze(singular);
  return std::any_of(kPluralNameEnds.begin(), kPluralNameEnds.end(),
                     [&](std::string_view end) { return letters.ends_with(end); });
}

bool looks_like_value(std::string_view word) {
  std::string_view w = strip_wrapping(word);
  // A sentence's punctuation after it.
  while (!w.empty() && one_of(w.back(), ".:!?")) w.remove_suffix(1);
  if (looks_generated(w)) return true;
  if (w.size() < 8) return false;
  count_work(w.size());
  for (std::size_t i = 0; i < w.size(); ++i)
    if (!is_lower(w[i]) && !(i == 0 && is_upper(w[i]))) return true;
  return false;
}

bool is_option_word(std::string_view word) {
  const std::string_view w = strip_wrapping(word);
  const std::size_t dashes = w.starts_with("--") ? 2 : w.starts_with('-') ? 1 : 0;
  if (dashes == 0 || w.size() <= dashes || !(is_lower(w[dashes]) || is_upper(w[dashes]))) return false;
  return std::all_of(w.begin() + static_cast<std::ptrdiff_t>(dashes), w.end(), is_name_char);
}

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

namespace {

// Whether a line holds a private key's "-----END ...PRIVATE KEY".
bool ends_private_key(std::string_view line) {
  const auto at = line.find(kPemEnd);
  return at != kNowhere && marker_at(line, at + kPemEnd.size()).label.find("PRIVATE KEY") != kNowhere;
}

// A line that can be part of a key's body: Base64 only. A body has full
// lines of 64; ordinary words are shorter than kFullBodyLine.
constexpr std::size_t kFullBodyLine = 40;
bool is_key_body_line(std::string_view line) {
  return !line.empty() && std::all_of(line.begin(), line.end(), [](char c) {
    return is_alnum(c) || c == '+' || c == '/' || c == '=';
  });
}

}  // namespace

std::string redact_log_tail(std::string_view text) {
  const auto lines = split_log_lines(text);
  std::vector<std::string> out_lines;
  out_lines.reserve(lines.size());
  LineCarry carry;
  // Where the run of body-like lines just before this one began, and
  // whether it holds a full one.
  std::size_t body_from = 0;
  bool full_body = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string_view line = lines[i];
    if (carry.in_key) {
      out_lines.push_back(redact_line(line, carry));
      body_from = i + 1;
      full_body = false;
      continue;
    }
    if (is_key_body_line(line)) {
      full_body = full_body || line.size() >= kFullBodyLine;
      out_lines.push_back(redact_line(line, carry));
      continue;
    }
    // A private key's END after lines of its body whose BEGIN is not in the
    // text (or not a block's): those lines go with it.
    carry.in_key = full_body && ends_private_key(line);
    if (carry.in_key)
      for (std::size_t j = body_from; j < i; ++j) out_lines[j] = kRedacted;
    // Begun inside that key, the line is masked up to its END; it may begin
    // another that its END ends below.
    out_lines.push_back(redact_line(line, carry));
    body_from = i + 1;
    full_body = false;
  }
  std::string out;
  out.reserve(text.size() + 16);
  for (std::size_t i = 0; i < out_lines.size(); ++i) {
    if (i > 0) out.push_back('\n');
    out.append(out_lines[i]);
  }
  if (!text.empty() && text.back() == '\n') out.push_back('\n');
  return out;
}

std::string redact_line(std::string_view line) {
  LineCarry carry;
  return redact_line(line, carry);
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

std::size_t redaction_work() { return work_done; }

std::size_t count_char(std::string_view text, char c) {
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), c));
}

bool has_secret_shape(std::string_view c) { return ShapeScan(c, c.size()).shaped(0); }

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
