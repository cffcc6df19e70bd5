/*
 * A single table of pattern, text, letter case and expected answer drives both tests. The first
 * puts the rows to glob_match; the second, built except on Windows, puts the same rows to the C
 * library's fnmatch. A row added to the table must therefore hold for both matchers.
 */
#include "capability/glob.h"

#include <gtest/gtest.h>

#include <string>

#ifndef _WIN32
#include <fnmatch.h>
#endif

namespace {

using capability::Case;
using capability::glob_match;

struct Example {
  const char* pattern;
  // Must hold no NUL byte: c_str() would end there for fnmatch, while glob_match sees the full
  // length.
  std::string text;
  Case letters;
  bool match;
};

constexpr Case kSame = Case::Sensitive;
constexpr Case kFold = Case::Fold;

const Example kCases[] = {
    // Literals and the whole string.
    {"main", "main", kSame, true},
    {"main", "Main", kSame, false},
    {"main", "main2", kSame, false},
    {"main", "mai", kSame, false},
    {"", "", kSame, true},
    {"", "x", kSame, false},
    // `*` takes any run, slashes and leading dots too.
    {"*", "", kSame, true},
    {"*", ".hidden/and/deeper", kSame, true},
    {"/*", "/settings/about", kSame, true},
    {"/*", "settings", kSame, false},
    {"https://*", "https://", kSame, true},
    {"https://*", "https:/x", kSame, false},
    {"a*b*c", "aXbYbZc", kSame, true},
    {"a*b*c", "aXbYbZ", kSame, false},
    {"a**c", "ac", kSame, true},
    {"*ab", "aab", kSame, true},
    {"*a*a*a*b", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", kSame, false},
    // `?` takes one byte, also of a longer character.
    {"?", "/", kSame, true},
    {"?", "", kSame, false},
    {"a?c", "abc", kSame, true},
    {"??", "\xC3\xA9", kSame, true},
    // Sets.
    {"[abc]", "b", kSame, true},
    {"[abc]", "d", kSame, false},
    {"[a-c]x", "bx", kSame, true},
    {"[!a-c]", "b", kSame, false},
    {"[^a-c]", "d", kSame, true},
    {"[]]", "]", kSame, true},
    {"[!]]", "]", kSame, false},
    {"[a-]", "-", kSame, true},
    {"[z-a]", "m", kSame, false},
    {"[\\]]", "]", kSame, true},
    {"[a\\-c]", "-", kSame, true},
    {"[a\\-c]", "b", kSame, false},
    {"[[:digit:]]x", "7x", kSame, true},
    {"[[:alpha:][:digit:]]", "_", kSame, false},
    {"[![:space:]]", " ", kSame, false},
    {"[[:nosuch:]]", "a", kSame, false},
    {"[!x[:nosuch:]]", "a", kSame, false},
    {"[\xC3\xA9]", "\xC3", kSame, true},
    // An unclosed `[` is itself.
    {"[", "[", kSame, true},
    {"[ab", "[ab", kSame, true},
    {"[ab", "a", kSame, false},
    // `\` quotes.
    {"\\*", "*", kSame, true},
    {"\\*", "x", kSame, false},
    {"\\?x", "?x", kSame, true},
    {"\\a", "a", kSame, true},
    {"a\\", "a\\", kSame, false},
    {"a\\", "a", kSame, false},
    // Folding: ASCII letters only; classes see the byte as it is.
    {"HTTPS://*", "https://example.com", kFold, true},
    {"https://*", "HTTPS://EXAMPLE.COM/", kFold, true},
    {"mailto:*", "MailTo:x", kFold, true},
    {"https://*", "HTTPS://EXAMPLE.COM/", kSame, false},
    {"[A-C]", "b", kFold, true},
    {"[a-c]", "B", kFold, true},
    {"[!a-c]", "B", kFold, false},
    {"\\A", "a", kFold, true},
    {"[[:upper:]]", "A", kFold, true},
    {"[[:upper:]]", "a", kFold, false},
    {"\xC3\xA9", "\xC3\x89", kFold, false},
};

TEST(Glob, MatchesWholeStrings) {
  for (const Example& c : kCases) {
    EXPECT_EQ(glob_match(c.pattern, c.text, c.letters), c.match)
        << "\"" << c.pattern << "\" \"" << c.text << "\"" << (c.letters == kFold ? " folded" : "");
  }
}

#ifndef _WIN32
// Our matcher replaced fnmatch(3) with flags 0 and FNM_CASEFOLD (in the C
// locale); where the C library has it, both must agree.
TEST(Glob, AgreesWithTheCLibrary) {
  for (const Example& c : kCases) {
    // FNM_PATHNAME and FNM_PERIOD stay unset, since with them `*` would stop at slashes and
    // leading dots.
    const int flags = c.letters == kFold ? FNM_CASEFOLD : 0;
    EXPECT_EQ(fnmatch(c.pattern, c.text.c_str(), flags) == 0, c.match)
        << "\"" << c.pattern << "\" \"" << c.text << "\"" << (c.letters == kFold ? " folded" : "");
  }
}
#endif

}  // namespace
