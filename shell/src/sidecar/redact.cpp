// Masking of secrets in log lines. The rule: every name/separator pair of a
// line is found wherever it stands in a word: at its start, after another
// key's "=", inside "{...}" or "[(...)]", in an address's query, as an XML
// element, behind quotes escaped once or twice, percent-encoded. A pair's
// separator is "=", ":", "=>", a tuple's "," or, when the word ends there,
// the blank before the next word. A name of kSecretNames, or a compound that
// joins one of its words to others with "_", "-", "." or a capital
// ("refresh_token", "client_secret", "db_password", "sessionId"), masks the
// value whatever its characters: a quoted value up to its closing quote,
// otherwise the rest of the word, or the next word. A name of
// kGeneratedOnlyNames masks only a value that looks generated. A word that
// only begins with a name ("tokenizer:", "tokens") is not that name.
// Besides pairs: a bare name masks the next word, words of a known token shape
// are masked wherever they stand, and a private key's block across its lines.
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
bool is_key_char(char c) { return is_alnum(c) || c == '_' || c == '-' || c == '.'; }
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

bool contains_name(std::string_view key, std::string_view squeezed_name) {
  return squeeze(key).find(squeezed_name) != std::string::npos;
}

bool equals_lower(std::string_view text, std::string_view lower) {
  if (text.size() != lower.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (ascii_lower(text[i]) != lower[i]) return false;
  return true;
}

template <std::size_t N>
bool is_one_of(std::string_view lower_text, const std::array<std::string_view, N>& list) {
  return std::find(list.begin(), list.end(), lower_text) != list.end();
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

std::string_view strip_wrapping(std::string_view t) {
  while (!t.empty() && is_wrapping_char(t.front())) t.remove_prefix(1);
  while (!t.empty() && is_wrapping_char(t.back())) t.remove_suffix(1);
  return t;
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
    for (const auto& p : kTokenPrefixes)
      if (p.exact_case ? c.starts_with(p.prefix) : starts_with_lower(c, p.prefix)) return true;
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

// The key that ends at position `sep` of a word: the run of letters, digits,
// "_", "-" and "." before it, behind closing quotes or brackets, also escaped
// ones ("{\"password\"", "{\\\"password\\\"", "params[token]", "/cb?token").
std::string_view key_before(std::string_view t, std::size_t sep) {
  std::size_t end = sep;
  while (end > 0 && one_of(t[end - 1], "\"')]\\")) --end;
  std::size_t start = end;
  while (start > 0 && is_key_char(t[start - 1])) --start;
  count_work(sep - start + 1);
  return t.substr(start, end - start);
}

// A word that, trimmed of punctuation at both ends, is a bare name: none
// when it holds other characters inside ("a=b", "/api/token/x").
std::optional<std::string_view> bare_name(std::string_view t) {
  count_work(t.size());
  const auto not_name = [](char c) { return is_not_name_char(static_cast<unsigned char>(c)); };
  while (!t.empty() && not_name(t.front())) t.remove_prefix(1);
  while (!t.empty() && not_name(t.back())) t.remove_suffix(1);
  if (t.empty() || !std::all_of(t.begin(), t.end(), is_key_char)) return std::nullopt;
  return t;
}

// What the rest of a line owes to the secrets seen so far.
struct LineState {
  int redact_next = 0;  // words still to be masked
  bool next_generated = false;  // the next word is masked when it looks generated
  bool cookies = false;  // after a cookie header: every pair's value is masked
  // Inside a secret value of several words: what ends it (a quote, or the
  // end line of a PEM block); every word up to it is masked.
  std::string_view value_end;
};

constexpr std::string_view kPemBegin = "-----BEGIN";
constexpr std::string_view kPemEnd = "-----END";
// What closes an XML element's content.
constexpr std::string_view kElementEnd = "</";
// Quotes that open a value, escaped ones first (JSON logged inside a string).
constexpr std::array<std::string_view, 5> kQuotes = {"\\\\\\\"", "\\\"", "\\'", "\"", "'"};

// Whether `t` holds the end of a value that `end` closes: for a quote, one
// that no backslash escapes and no letter or digit follows ("it's" goes on).
bool ends_value(std::string_view t, std::string_view end, std::size_t from = 0) {
  if (end.size() > 1) return t.find(end, from) != std::string_view::npos;
  for (auto i = t.find(end[0], from); i != std::string_view::npos; i = t.find(end[0], i + 1)) {
    if (i > 0 && t[i - 1] == '\\') continue;
    if (i + 1 == t.size() || !is_alnum(t[i + 1])) return true;
  }
  return false;
}

// A masked value that opens a quote, a bracket or a PEM block it does not
// close in the same word: the words up to the close belong to it, and nothing more.
void open_value(std::string_view value, LineState& st) {
  std::string_view end;
  std::size_t opener = 0;
  for (std::string_view q : kQuotes)
    if (value.starts_with(q)) {
      end = q;
      opener = q.size();
      break;
    }
  if (end.empty() && value.starts_with(kPemBegin)) {
    end = kPemEnd;
    opener = kPemBegin.size();
  }
  // A tuple, list or record as the value ("auth=('ana', 'hunter2')"): up to its first close.
  if (const auto group = end.empty() && !value.empty() ? std::string_view("([{").find(value.front()) : kNowhere;
      group != kNowhere) {
    end = std::string_view(")]}").substr(group, 1);
    opener = 1;
  }
  if (end.empty() || ends_value(value, end, opener)) return;
  st.value_end = end;
  st.redact_next = 0;
}

// The effects of a name that marks a secret: the Authorization header's
// value is a scheme and the credentials; a cookie header's pairs follow.
void saw_name(std::string_view name, LineState& st, bool bare) {
  if (bare) st.redact_next = std::max(st.redact_next, contains_name(name, "authorization") ? 2 : 1);
  if (contains_name(name, "cookie")) st.cookies = true;
}

// Where a value begins after position `sep`: past a run of "=" and ":".
std::size_t value_start(std::string_view t, std::size_t sep) {
  return std::min(find_in(t, "=:", sep, false), t.size());
}

// A word that stands between a name and its value: separators only
// ("=", "==", ":") or one of kSeparatorWords.
bool is_separator_word(std::string_view t) {
  return find_in(t, "=:", 0, false) == std::string_view::npos || is_one_of(t, kSeparatorWords);
}

// Writes the word up to `from`, then the mask and the whitespace.
void mask_from(std::string_view t, std::size_t from, std::string_view w, std::string& out) {
  out.append(t.substr(0, from));
  out.append(kRedacted);
  out.append(w);
}

// Where a pair's value begins after its separator at `sep`: past a run of
// "=" and ":", or past a tuple's ",".
std::size_t after_separator(std::string_view t, std::size_t sep) {
  return t[sep] == ',' ? sep + 1 : value_start(t, sep);
}

bool is_opener(char c) { return one_of(c, "\"'\\([{"); }

// The value of a pair as far as its generated look is judged: without
// opening quotes and brackets, up to where the pair ends (a query's "&", a
// closing quote or bracket, a list's ";" or ",", another pair's "=";
// Base64's "=" padding stays).
std::string_view value_extent(std::string_view v) {
  while (!v.empty() && is_opener(v.front())) v.remove_prefix(1);
  constexpr std::string_view kEnds = "&;,\"'\\)]}<>:";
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

bool is_generated_only_name(std::string_view key) {
  return std::any_of(kGeneratedOnlyNames.begin(), kGeneratedOnlyNames.end(),
                     [&](std::string_view n) { return equals_lower(key, n); });
}

// "name=value" at separator `sep` where the name is one of
// kGeneratedOnlyNames and the value looks generated.
bool is_pair_secret(std::string_view t, std::size_t sep, std::string_view key) {
  return is_generated_only_name(key) && looks_generated(value_extent(t.substr(after_separator(t, sep))));
}

bool is_quote(char c) { return c == '"' || c == '\''; }

// Whether `key` in `t` is the quoted first member of a tuple or list,
// "(\"api_key\", ...)", also with escaped quotes, whose "," stands for a
// separator.
bool is_tuple_name(std::string_view t, std::string_view key) {
  const std::size_t start = static_cast<std::size_t>(key.data() - t.data());
  std::size_t end = start + key.size();
  while (end < t.size() && t[end] == '\\') ++end;
  if (start < 2 || end >= t.size() || !is_quote(t[start - 1]) || !is_quote(t[end])) return false;
  std::size_t open = start - 1;
  while (open > 0 && t[open - 1] == '\\') --open;
  return open > 0 && (t[open - 1] == '(' || t[open - 1] == '[');
}

// "key=value" or "key:value" at separator `sep` when the key names a
// secret: where the mask begins (the value and everything after it in the
// word), or kNowhere. Applies what the name asks of the rest of the line.
std::size_t secret_value_at(std::string_view t, std::size_t sep, LineState& st) {
  const std::size_t value = after_separator(t, sep);
  if (value >= t.size()) return kNowhere;
  const std::string_view key = key_before(t, sep);
  if (key.empty()) return kNowhere;
  if (t[sep] == ',' && !is_tuple_name(t, key)) return kNowhere;
  if (!is_secret_name(key)) {
    if (!is_pair_secret(t, sep, key)) return kNowhere;
    // Masked, the word is the one a flag asked for.
    if (st.redact_next > 0) --st.redact_next;
    return value;
  }
  saw_name(key, st, false);
  // What comes before may itself be a secret ("user@host:...", a token):
  // then the whole word goes, as a word the flag masks would.
  const std::string_view before = strip_wrapping(t.substr(0, sep));
  if (before.size() >= 8 && has_secret_shape(before)) {
    if (st.redact_next > 0) --st.redact_next;
    return 0;
  }
  // "Authorization:Bearer": the credentials are the next word.
  const std::string_view masked = strip_wrapping(t.substr(value));
  st.redact_next = 0;
  for (std::string_view scheme : kAuthSchemes)
    if (equals_lower(masked, scheme)) st.redact_next = 1;
  open_value(t.substr(value), st);
  return value;
}

// Inside a word: a secret's name before a later "=" or ":" (URL query
// parameters, JSON members), or a token after one. Where the mask begins,
// or kNowhere.
std::size_t inner_secret(std::string_view t, LineState& st) {
  // Where values end as judged: before a mask an earlier pass left, and
  // before closing quotes and brackets.
  std::size_t end = without_mask(t).size();
  while (end > 0 && is_wrapping_char(t[end - 1])) --end;
  ShapeScan shapes(t, end);
  for (auto sep = find_in(t, "=:,"); sep != kNowhere && sep + 1 < t.size(); sep = find_in(t, "=:,", sep)) {
    if (const std::size_t from = secret_value_at(t, sep, st); from != kNowhere) return from;
    if (t[sep] == ',') {
      ++sep;
      continue;
    }
    // Each separator of a run ("=>", ":=") starts a value of its own; the
    // mask begins past the run.
    const std::size_t run_end = value_start(t, sep);
    for (; sep < run_end && sep + 1 < t.size(); ++sep) {
      std::size_t v = sep + 1;
      while (v < t.size() && is_wrapping_char(t[v])) ++v;
      if (v < end && end - v >= 8 && shapes.shaped(v)) return run_end;
    }
  }
  return kNowhere;
}

// After a cookie header: a pair's value, or the whole pair when its name
// looks like a token (masked beside its value it would be long enough to
// count). Set-Cookie attributes stay. Where the mask begins, or kNowhere.
std::size_t cookie_value(std::string_view t) {
  const auto eq = t.find('=');
  if (eq == kNowhere) return kNowhere;
  const std::string_view key = strip_wrapping(t.substr(0, eq));
  if (std::any_of(kCookieAttributes.begin(), kCookieAttributes.end(),
                  [&](std::string_view a) { return equals_lower(key, a); }))
    return kNowhere;
  return has_secret_shape(key) ? 0 : value_start(t, eq);
}

// "<password>value</password>": the content of an element named for a
// secret; a content that goes on past the word runs up to the closing tag.
// Where the mask begins, or kNowhere.
std::size_t element_value(std::string_view t, LineState& st) {
  for (auto gt = t.find('>'); gt != kNowhere && gt + 1 < t.size(); gt = t.find('>', gt + 1)) {
    std::size_t name = gt;
    while (name > 0 && is_key_char(t[name - 1])) --name;
    count_work(gt - name + 1);
    if (name == gt || name == 0 || t[name - 1] != '<' || t[gt + 1] == '<') continue;
    const std::string_view element = t.substr(name, gt - name);
    const std::string_view content = t.substr(gt + 1);
    if (is_generated_only_name(element) && looks_generated(value_extent(content))) return gt + 1;
    if (!is_secret_name(element)) continue;
    // A content an earlier pass masked lost its closing tag with it.
    if (content.find(kElementEnd) == kNowhere && content != kRedacted) {
      st.value_end = kElementEnd;
      st.redact_next = 0;
    }
    return gt + 1;
  }
  return kNowhere;
}

bool is_token_char(char c) { return is_alnum(c) || c == '_' || c == '-'; }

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
      return run_end(rest, id + 1, is_token_char) - (id + 1) >= 8 ? 0 : kNowhere;
    }
  }
  return kNowhere;
}

// An address whose path is the credential (kPathSecrets): where the mask
// begins, or kNowhere.
std::size_t secret_in_path(std::string_view t) {
  count_work(t.size());
  if (t.find('/') == kNowhere) return kNowhere;
  std::string lower(t);
  for (char& c : lower) c = ascii_lower(c);
  std::size_t from = kNowhere;
  for (const PathSecret& p : kPathSecrets) {
    for (auto at = lower.find(p.marker); at != kNowhere && at < from; at = lower.find(p.marker, at + 1)) {
      const std::size_t rest = at + p.marker.size();
      if (const std::size_t credential = path_credential(t.substr(rest), p.shape); credential != kNowhere) {
        from = rest + credential;
        break;
      }
    }
  }
  return from;
}

// The name of a pair whose value is the next word: the word ends with the
// name and its separator, or is the name alone ("params={'secret':",
// "ctx=[(\"api_key\",", "code", "'session' =>"). Empty when there is none.
std::string_view name_before_next_word(std::string_view t) {
  count_work(t.size());
  std::size_t end = t.size();
  while (end > 0 && is_opener(t[end - 1])) --end;
  const std::size_t sep_end = end;
  while (end > 0 && (t[end - 1] == '=' || t[end - 1] == ':' || (t[end - 1] == '>' && end > 1 && t[end - 2] == '=')))
    --end;
  const bool comma = end == sep_end && end > 0 && t[end - 1] == ',';
  if (comma) --end;
  const std::string_view key = key_before(t, end);
  if (comma && !is_tuple_name(t, key)) return {};
  // With no separator the word is the name alone, punctuation aside.
  if (end == sep_end && bare_name(t) != key) return {};
  return key;
}

// What a word that masks nothing asks of the next word.
void note_name_before_next_word(std::string_view t, LineState& st) {
  const std::string_view key = name_before_next_word(t);
  if (key.empty()) return;
  if (is_secret_name(key)) {
    saw_name(key, st, true);
  } else if (is_generated_only_name(key)) {
    st.next_generated = true;
  }
}

std::size_t mask_start(std::string_view t, LineState& st);

// Where the mask of a word begins (0: the whole word), or kNowhere when the
// word stays. Notes in `st` what the word asks of the rest of the line.
std::size_t judge_word(std::string_view t, LineState& st) {
  // Blanks and words like "=" between a name and its value pass unchanged
  // and keep what the name asked for.
  if (t.empty()) return kNowhere;
  count_work(t.size());
  if (!st.value_end.empty()) {
    // The word that closes the value is judged as any other for what it
    // asks of the rest of the line ("a\"b\":\"Bearer" opens another).
    if (ends_value(t, st.value_end)) {
      st.value_end = {};
      mask_start(t, st);
    }
    return 0;
  }
  if (is_separator_word(t)) return kNowhere;
  // The first "=" or ":" after a secret's name: a pair of its own, even where
  // an earlier name waits for a generated value ("code private_key=\"...").
  if (const auto sep = find_in(t, "=:"); sep != kNowhere) {
    if (const std::size_t from = secret_value_at(t, sep, st); from != kNowhere) {
      st.next_generated = false;
      return from;
    }
  }
  if (st.next_generated) {
    st.next_generated = false;
    const std::size_t from = value_start(t, 0);
    if (looks_generated(value_extent(t.substr(from)))) return from;
  }
  const auto name = bare_name(t);
  const bool secret_name = name && is_secret_name(*name);
  const std::string_view c = strip_wrapping(without_mask(t));
  // A token may read as a name too ("ghp_...pwd..."): its shape decides.
  const bool shaped = c.size() >= 8 && has_secret_shape(c);
  if (st.redact_next > 0) {
    --st.redact_next;
    // "password =hunter2": the separator stays.
    const std::size_t from = value_start(t, 0);
    // A masked word that is a name itself masks its own value too.
    if (secret_name) saw_name(*name, st, true);
    open_value(t.substr(from), st);
    return from;
  }
  if (secret_name) {
    saw_name(*name, st, true);
    return shaped ? 0 : kNowhere;
  }
  if (shaped) return 0;
  return std::min({inner_secret(t, st), element_value(t, st), secret_in_path(t),
                   st.cookies ? cookie_value(t) : kNowhere});
}

// Where the mask of a word begins, as judge_word; a word that ends with a
// pair's name leaves the value to the next word, whatever became of the word
// itself ("params={'secret':", masked or not).
std::size_t mask_start(std::string_view t, LineState& st) {
  const std::size_t from = judge_word(t, st);
  if (st.value_end.empty() && st.redact_next == 0 && !st.next_generated) note_name_before_next_word(t, st);
  return from;
}

// A word with its percent-escapes of printable ASCII decoded, and for each
// of its bytes where in the word it came from.
struct Decoded {
  std::string text;
  std::vector<std::size_t> origin;  // one more: the word's end
};

int hex_digit(char c) {
  if (is_digit(c)) return c - '0';
  const char l = ascii_lower(c);
  return (l >= 'a' && l <= 'f') ? l - 'a' + 10 : -1;
}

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

// Redacts one piece: `t` is the word, `w` the whitespace that ended it. A
// word with percent-escapes is judged as decoded ("api_key%3D...").
void redact_piece(std::string_view t, std::string_view w, LineState& st, std::string& out) {
  std::size_t from;
  if (t.find('%') == kNowhere) {
    from = mask_start(t, st);
  } else {
    const Decoded d = percent_decoded(t);
    from = mask_start(d.text, st);
    if (from != kNowhere) from = d.origin[from];
  }
  if (from == kNowhere) {
    out.append(t);
    out.append(w);
  } else {
    mask_from(t, from, w, out);
  }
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

// Where a private key's block starts on a line: at its "-----BEGIN" when the
// line ends with a "-----BEGIN ...PRIVATE KEY-----" marker, its body on the
// lines after. kNowhere otherwise (a key written on one line is judged word
// by word).
std::size_t key_block_begin(std::string_view line) {
  const auto at = line.find(kPemBegin);
  if (at == kNowhere) return kNowhere;
  const auto close = line.find("-----", at + kPemBegin.size());
  if (close == kNowhere) return kNowhere;
  if (line.substr(at, close - at).find("PRIVATE KEY") == kNowhere) return kNowhere;
  for (std::size_t i = close + 5; i < line.size();) {
    const std::size_t wl = whitespace_len(line, i);
    if (wl == 0) return kNowhere;
    i += wl;
  }
  return at;
}

// Where a block's "-----END ...-----" marker ends on a line (the line's end
// when its dashes do not close), or kNowhere.
std::size_t key_block_end(std::string_view line) {
  const auto at = line.find(kPemEnd);
  if (at == kNowhere) return kNowhere;
  const auto close = line.find("-----", at + kPemEnd.size());
  return close == kNowhere ? line.size() : close + 5;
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
  bool in_block = false;
  // Where the run of body-like lines just before this one began, and
  // whether it holds a full one.
  std::size_t body_from = 0;
  bool full_body = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string_view line = lines[i];
    if (in_block) {
      const std::size_t end = key_block_end(line);
      in_block = end == kNowhere;
      out_lines.push_back(std::string(kRedacted) + (in_block ? "" : redact_line(line.substr(end))));
      body_from = i + 1;
      full_body = false;
      continue;
    }
    if (const std::size_t begin = key_block_begin(line); begin != kNowhere) {
      in_block = true;
      out_lines.push_back(redact_line(line.substr(0, begin)) + std::string(kRedacted));
      continue;
    }
    if (is_key_body_line(line)) {
      full_body = full_body || line.size() >= kFullBodyLine;
      out_lines.push_back(redact_line(line));
      continue;
    }
    // A private key's END after lines of its body whose BEGIN is not in the
    // text (or not a block's): those lines go with it.
    const std::size_t end = key_block_end(line);
    if (end != kNowhere && full_body && line.substr(0, end).find("PRIVATE KEY") != kNowhere) {
      for (std::size_t j = body_from; j < i; ++j) out_lines[j] = kRedacted;
      out_lines.push_back(std::string(kRedacted) + redact_line(line.substr(end)));
    } else {
      out_lines.push_back(redact_line(line));
    }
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

namespace {

std::string redact_once(std::string_view line) {
  std::string out;
  out.reserve(line.size() + 16);
  LineState state;
  std::size_t start = 0;
  std::size_t i = 0;
  while (i < line.size()) {
    const std::size_t wl = whitespace_len(line, i);
    if (wl == 0) {
      ++i;
      continue;
    }
    redact_piece(line.substr(start, i - start), line.substr(i, wl), state, out);
    i += wl;
    start = i;
  }
  if (start < line.size()) redact_piece(line.substr(start), {}, state, out);
  return out;
}

}  // namespace

std::string redact_line(std::string_view line) {
  std::string out = redact_once(line);
  if (out == line) return out;
  // What a mask leaves of a word can have another shape ("eyJ...=" once its
  // tail is gone): mask again until nothing changes, so a masked line is final.
  for (int pass = 0; pass < 8; ++pass) {
    std::string again = redact_once(out);
    if (again == out) break;
    out = std::move(again);
  }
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
