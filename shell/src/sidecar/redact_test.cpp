#include "sidecar/redact.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sidecar {
namespace {

struct RedactCase {
  const char* name;
  std::string in;
  std::string out;
};

const std::vector<RedactCase>& redact_cases() {
  static const std::vector<RedactCase> cases = {
      {"plain_text_unchanged", "INFO server started on port 8080", "INFO server started on port 8080"},
      {"empty_text", "", ""},

      // rule 2: name=value
      {"key_value", "password=hunter2", "password=[redacted]"},
      {"key_value_upper_case_key_kept", "login API_KEY=abc123 done", "login API_KEY=[redacted] done"},
      {"key_value_quoted_key_kept", "\"api_key\"=\"abc\",", "\"api_key\"=[redacted]"},
      {"key_value_only_first_equals_splits", "token=a=b c", "token=[redacted] c"},
      {"double_hyphen_key_not_a_name", "--token=abcdef12", "--token=abcdef12"},
      {"other_key_value_unchanged", "user=alice", "user=alice"},
      {"key_value_clears_flag", "token api_key=x y", "token api_key=[redacted] y"},
      {"key_with_nothing_after_equals_marks_next", "password= hunter2 tail", "password= [redacted] tail"},
      {"key_with_nothing_after_equals_at_end", "set password=", "set password="},

      // rules 3 and 4: a bare name masks the next word of the line
      {"bare_name_masks_next_word", "Token: abc def", "Token: [redacted] def"},
      {"json_style_name", "{\"password\": \"hunter2\"}", "{\"password\": [redacted]"},
      {"flag_masks_any_word", "cookie a=b", "cookie [redacted]"},
      {"authorization_bearer", "Authorization: Bearer abc123opaque",
       "Authorization: [redacted] [redacted]"},
      {"authorization_basic", "'Authorization': 'Basic dXNlcjpwYXNz', 'Host': x",
       "'Authorization': [redacted] [redacted] 'Host': x"},
      {"bearer_alone_masks_one_word", "bearer abc123opaque next", "bearer [redacted] next"},
      {"marker_after_marker_is_masked_once", "token token next", "token [redacted] next"},
      {"set_cookie_header", "Set-Cookie: session=abc; Path=/", "Set-Cookie: [redacted] Path=/"},
      {"name_as_last_word_of_line_does_not_carry", "the secret\nvalue stays", "the secret\nvalue stays"},
      {"runs_of_blanks_survive_and_keep_flag", "password   hunter2  x", "password   [redacted]  x"},
      {"tab_is_whitespace", "token\thunter2", "token\t[redacted]"},
      {"no_break_space_is_whitespace", "token\u00a0hunter2", "token\u00a0[redacted]"},
      {"ideographic_space_is_whitespace", "token\u3000hunter2", "token\u3000[redacted]"},
      {"non_whitespace_unicode_is_part_of_word", "token\u00e9x y", "token\u00e9x y"},

      // rule 5 and the shapes
      {"email", "mail to jane.doe@example.com now", "mail to [redacted] now"},
      {"email_wrapped_in_punctuation", "(jane@example.com),", "[redacted]"},
      {"email_without_dot_after_at", "user@localhost1", "user@localhost1"},
      {"at_sign_first_is_not_email", "@someone.example", "@someone.example"},
      {"seven_byte_email_kept", "a@b.com", "a@b.com"},
      {"seven_byte_prefix_kept", "sk-abcd", "sk-abcd"},
      {"eight_byte_prefix_masked", "sk-abcde", "[redacted]"},
      {"product_key", "key cv-live-0123456789", "key [redacted]"},
      {"product_prefix_with_one_hyphen_kept", "cv-abcdefgh", "cv-abcdefgh"},
      {"ai_key", "sk-proj-Abc123xyz", "[redacted]"},
      {"publishable_key", "pk_live_abc123", "[redacted]"},
      {"hosting_token", "cfut_abcdef12", "[redacted]"},
      {"mail_service_key_upper_case", "SG.abcdef.ghijk", "[redacted]"},
      {"personal_access_token", "ghp_abcdef123", "[redacted]"},
      {"oauth_token", "gho_abcdef123", "[redacted]"},
      {"bot_token", "xoxb-1234-5678", "[redacted]"},
      {"jwt_prefix", "eyJhbGciOiJIUzI1NiJ9", "[redacted]"},
      {"wrapped_token", "['ghp_abcdef123'];", "[redacted]"},
      {"jwt_shape_without_prefix", "abcdefghij0123456789.abcdefghij0123456789.sig",
       "[redacted]"},
      {"jwt_shape_three_dots_kept", "abcdefghij0123456789.abcdefghij0123456789.a.b",
       "abcdefghij0123456789.abcdefghij0123456789.a.b"},
      {"jwt_shape_other_char_kept", "abcdefghij0123456789.abcdefghij012345/789.sig",
       "abcdefghij0123456789.abcdefghij012345/789.sig"},
      {"jwt_shape_short_kept", "abcdefghij.abcdefghij.abcdefghij0123456", "abcdefghij.abcdefghij.abcdefghij0123456"},

      // lines
      {"crlf_lines", "password=x\r\nok\r\n", "password=[redacted]\nok\n"},
      {"trailing_empty_line_kept", "a\n\n", "a\n\n"},
      {"only_line_break", "\n", "\n"},
      {"carriage_return_at_end_dropped", "a\r", "a"},
      {"inner_carriage_return_is_whitespace", "token\rabc", "token\r[redacted]"},
  };
  return cases;
}

TEST(RedactLogTail, TableOfLines) {
  for (const auto& c : redact_cases()) {
    EXPECT_EQ(redact_log_tail(c.in), c.out) << c.name;
  }
}

TEST(RedactLogTail, MaskedTextIsStable) {
  for (const auto& c : redact_cases()) {
    EXPECT_EQ(redact_log_tail(c.out), c.out) << c.name;
  }
}

TEST(RedactLogTail, EverySecretNameMarksItsValue) {
  for (std::string_view name : kSecretNames) {
    const std::string n(name);
    EXPECT_EQ(redact_log_tail(n + "=v1"), n + "=[redacted]") << n;
    // The Authorization header's value is two words: scheme and credentials.
    const std::string masked = n == "authorization" ? "[redacted] [redacted] v3" : "[redacted] v2 v3";
    EXPECT_EQ(redact_log_tail(n + ": v1 v2 v3"), n + ": " + masked) << n;
  }
}

TEST(RedactLogTail, EveryTokenPrefixIsMasked) {
  for (const auto& t : kTokenPrefixes) {
    std::string word(t.prefix);
    word.append("0123456789");
    EXPECT_EQ(redact_log_tail("got " + word + " ok"), "got [redacted] ok") << t.marks;
  }
}

TEST(SplitLogLines, Table) {
  struct Case {
    std::string in;
    std::vector<std::string_view> lines;
  };
  const std::vector<Case> cases = {
      {"", {}},
      {"a", {"a"}},
      {"a\n", {"a"}},
      {"a\n\n", {"a", ""}},
      {"\n", {""}},
      {"a\r\nb", {"a", "b"}},
      {"\r\n\r\n", {"", ""}},
      {"a\r", {"a"}},
      {"a\r\r\n", {"a\r"}},
      {"a\rb\n", {"a\rb"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(split_log_lines(c.in), c.lines) << testing::PrintToString(c.in);
  }
}

TEST(NameHelpers, TrimAndCompare) {
  EXPECT_EQ(trim_to_name_chars("\"API_Key\":"), "api_key");
  EXPECT_EQ(trim_to_name_chars("--Token--"), "--token--");
  EXPECT_EQ(trim_to_name_chars("\u00e9token\u00e9"), "token");
  EXPECT_EQ(trim_to_name_chars("::"), "");
  EXPECT_TRUE(is_not_name_char(U'.'));
  EXPECT_TRUE(is_not_name_char(U'\u00e9'));
  EXPECT_FALSE(is_not_name_char(U'_'));
  EXPECT_FALSE(is_not_name_char(U'-'));
  EXPECT_FALSE(is_not_name_char(U'Z'));
  EXPECT_EQ(count_char("a-b-c", '-'), 2u);
}

}  // namespace
}  // namespace sidecar
