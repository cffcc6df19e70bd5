#include "capability/glob.h"

#include <cctype>
#include <cstddef>
#include <optional>

namespace capability {

namespace {

unsigned char fold(unsigned char c, Case letters) {
  return letters == Case::Fold && c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

// Whether `c` is in the named class; none for an unknown name.
std::optional<bool> in_class(std::string_view name, unsigned char c) {
  struct Class {
    std::string_view name;
    int (*test)(int);
  };
  static constexpr Class kClasses[] = {
      {"alnum", [](int ch) { return std::isalnum(ch); }}, {"alpha", [](int ch) { return std::isalpha(ch); }},
      {"blank", [](int ch) { return std::isblank(ch); }}, {"cntrl", [](int ch) { return std::iscntrl(ch); }},
      {"digit", [](int ch) { return std::isdigit(ch); }}, {"graph", [](int ch) { return std::isgraph(ch); }},
      {"lower", [](int ch) { return std::islower(ch); }}, {"print", [](int ch) { return std::isprint(ch); }},
      {"punct", [](int ch) { return std::ispunct(ch); }}, {"space", [](int ch) { return std::isspace(ch); }},
      {"upper", [](int ch) { return std::isupper(ch); }}, {"xdigit", [](int ch) { return std::isxdigit(ch); }},
  };
  for (const Class& k : kClasses)
    if (k.name == name) return c < 0x80 && k.test(c);
  return std::nullopt;
}

// Matches `c` against the set that opens at `pattern[at]` ('['): the set's
// length with its brackets and whether `c` is in it (never, when the set
// names an unknown class); none when the set is not closed. Letters and
// ranges fold, classes test the byte as it is.
struct SetMatch {
  std::size_t length;
  bool matched;
  bool valid = true;
};

std::optional<SetMatch> match_set(std::string_view pattern, std::size_t at, unsigned char c, Case letters) {
  std::size_t i = at + 1;
  const bool negate = i < pattern.size() && (pattern[i] == '!' || pattern[i] == '^');
  if (negate) ++i;
  const unsigned char folded = fold(c, letters);
  bool matched = false, valid = true;
  for (bool first = true;; first = false) {
    if (i >= pattern.size()) return std::nullopt;
    if (pattern[i] == ']' && !first) break;
    if (pattern.substr(i, 2) == "[:") {
      const std::size_t end = pattern.find(":]", i + 2);
      if (end == std::string_view::npos) return std::nullopt;
      const auto member = in_class(pattern.substr(i + 2, end - i - 2), c);
      if (!member) valid = false;
      if (member.value_or(false)) matched = true;
      i = end + 2;
      continue;
    }
    unsigned char low = static_cast<unsigned char>(pattern[i]);
    if (low == '\\' && i + 1 < pattern.size()) low = static_cast<unsigned char>(pattern[++i]);
    ++i;
    unsigned char high = low;
    if (i + 1 < pattern.size() && pattern[i] == '-' && pattern[i + 1] != ']') {
      high = static_cast<unsigned char>(pattern[i + 1]);
      i += 2;
      if (high == '\\' && i < pattern.size()) high = static_cast<unsigned char>(pattern[i++]);
    }
    if (fold(low, letters) <= folded && folded <= fold(high, letters)) matched = true;
  }
  return SetMatch{i + 1 - at, matched != negate, valid};
}

}  // namespace

bool glob_match(std::string_view pattern, std::string_view text, Case letters) {
  std::size_t p = 0, t = 0;
  // Where to resume after the last `*`: the pattern past it and the text
  // position it has swallowed up to.
  std::optional<std::size_t> star_p;
  std::size_t star_t = 0;
  while (t < text.size() || p < pattern.size()) {
    if (p < pattern.size()) {
      const char pc = pattern[p];
      if (pc == '*') {
        while (p < pattern.size() && pattern[p] == '*') ++p;
        star_p = p;
        star_t = t;
        continue;
      }
      if (t < text.size()) {
        const auto c = static_cast<unsigned char>(text[t]);
        std::size_t step = 1;
        bool ok;
        if (pc == '?') {
          ok = true;
        } else if (pc == '[') {
          const auto set = match_set(pattern, p, c, letters);
          ok = set ? set->valid && set->matched : c == '[';
          if (set) step = set->length;
        } else if (pc == '\\') {
          // A `\` that ends the pattern quotes nothing and matches nothing.
          ok = p + 1 < pattern.size() && fold(static_cast<unsigned char>(pattern[p + 1]), letters) == fold(c, letters);
          step = 2;
        } else {
          ok = fold(static_cast<unsigned char>(pc), letters) == fold(c, letters);
        }
        if (ok) {
          p += step;
          ++t;
          continue;
        }
      }
    }
    // A mismatch: let the last `*` take one more byte, if there was one.
    if (!star_p || star_t >= text.size()) return false;
    p = *star_p;
    t = ++star_t;
  }
  return true;
}

}  // namespace capability
