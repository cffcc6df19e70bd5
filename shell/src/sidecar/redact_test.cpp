#include "sidecar/redact.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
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
      {"option_key", "--token=abcdef12", "--token=[redacted]"},
      {"other_key_value_unchanged", "user=alice", "user=alice"},
      {"other_key_colon_unchanged", "at 12:30:45 port:8080 http://example.com/a?b=c",
       "at 12:30:45 port:8080 http://example.com/a?b=c"},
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
      {"masked_name_masks_its_own_value", "token token next", "token [redacted] [redacted]"},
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

      // names inside compound keys and words
      {"env_password", "DB_PASSWORD=hunter2 next", "DB_PASSWORD=[redacted] next"},
      {"env_api_key", "OPENAI_API_KEY=sk-abc123xyz0", "OPENAI_API_KEY=[redacted]"},
      {"no_separator_compound", "PGPASSWORD=hunter2", "PGPASSWORD=[redacted]"},
      {"access_token", "access_token=abc.def&expires=3600", "access_token=[redacted]"},
      {"camel_case_key", "accessToken=abc apiKey:xyz", "accessToken=[redacted] apiKey:[redacted]"},
      {"short_name_as_word", "DB_PASS=hunter2 smtpPwd=x", "DB_PASS=[redacted] smtpPwd=[redacted]"},
      {"short_name_inside_a_word_is_not_one", "passed=3 bypass=1", "passed=3 bypass=1"},
      {"private_key", "private_key: abc", "private_key: [redacted]"},
      {"client_secret_colon_blank", "client_secret: s3cr3t", "client_secret: [redacted]"},
      {"option_then_value", "run --api-key VALUE --verbose", "run --api-key [redacted] --verbose"},
      {"dotted_key", "db.password=x", "db.password=[redacted]"},

      // ":" and "=" with or without blanks
      {"colon_no_blank", "password:hunter2 ok", "password:[redacted] ok"},
      {"equals_between_blanks", "password = hunter2 ok", "password = [redacted] ok"},
      {"colon_between_blanks", "password : hunter2", "password : [redacted]"},
      {"equals_before_value", "password =hunter2", "password =[redacted]"},
      {"arrow", "'password' => 'hunter2',", "'password' => [redacted]"},
      {"separators_only", "password == hunter2", "password == [redacted]"},
      {"separator_run_kept", "api_key:=abc", "api_key:=[redacted]"},

      // JSON members
      {"json_member", "{\"password\":\"x\"}", "{\"password\":[redacted]"},
      {"json_member_after_others", "{\"user\":\"bob\",\"api_key\":\"k\"}", "{\"user\":\"bob\",\"api_key\":[redacted]"},
      {"json_member_compound", "{\"refresh_token\": \"abc\"}", "{\"refresh_token\": [redacted]"},
      {"json_authorization_scheme", "{\"Authorization\":\"Bearer abc123\"}", "{\"Authorization\":[redacted] [redacted]"},

      // URL query parameters
      {"query_token", "GET /cb?token=abc&code=xyz HTTP/1.1", "GET /cb?token=[redacted] HTTP/1.1"},
      {"query_later_parameter", "GET /cb?state=s&access_token=abc", "GET /cb?state=s&access_token=[redacted]"},
      {"query_signature", "https://bucket.example/o?X-Amz-Signature=abcdef", "https://bucket.example/o?X-Amz-Signature=[redacted]"},
      {"url_with_password", "connect postgres://app:s3cret@db:5432/app", "connect [redacted]"},
      {"url_with_password_only", "redis://:s3cret@localhost:6379", "[redacted]"},
      {"url_without_password", "https://user@example.org/x", "[redacted]"},

      // every cookie pair
      {"cookie_pairs", "Cookie: a=1; sid=abc; theme=dark", "Cookie: [redacted] sid=[redacted] theme=[redacted]"},
      {"cookie_header_without_blank", "cookie:a=1;b=2 c=3", "cookie:[redacted] c=[redacted]"},
      {"cookie_pair_before_a_later_secret", "Cookie: s=1; a=1;token=x", "Cookie: [redacted] a=[redacted]"},
      {"cookie_name_that_looks_like_a_token", "Cookie: s=1; ghp_a=x", "Cookie: [redacted] [redacted]"},
      // A token's tail masked leaves a word of another token's shape: that goes too.
      {"token_shape_left_by_a_mask", "at f1zI1NiZ.9eyJzdWI=O=I1zI1NiZ9.eyJzdWIiO=AIza3xe\x88ig end", "at [redacted] end"},
      // Too short for a token until its masked value would count: judged without the mask.
      {"short_token_shape_before_a_masked_value", "Cookie: s=1; IN:eyJy\"=x", "Cookie: [redacted] IN:eyJy\"=[redacted]"},
      {"set_cookie_attributes_kept", "Set-Cookie: id=a3fWa; Expires=Wed, 21 Oct 2015 07:28:00 GMT; Secure",
       "Set-Cookie: [redacted] Expires=Wed, 21 Oct 2015 07:28:00 GMT; Secure"},

      // a quoted value of several words, masked word by word up to its closing quote
      {"quoted_value_of_several_words", "password=\"correct horse battery staple\" next",
       "password=[redacted] [redacted] [redacted] [redacted] next"},
      {"json_value_of_several_words", "{\"password\": \"my long pass phrase\"}",
       "{\"password\": [redacted] [redacted] [redacted] [redacted]"},
      {"json_value_of_several_words_without_blank", "{\"user\":\"bob\",\"password\":\"my long phrase\"} ok",
       "{\"user\":\"bob\",\"password\":[redacted] [redacted] [redacted] ok"},
      {"single_quoted_value_with_apostrophe", "password='it's a dog' ok", "password=[redacted] [redacted] [redacted] ok"},
      {"escaped_quotes_inside_the_value", "{\"password\": \"say \\\"hi there\\\" ok\"} user=x",
       "{\"password\": [redacted] [redacted] [redacted] [redacted] user=x"},
      {"unclosed_quote_masks_the_rest_of_the_line", "token=\"abc def ghi", "token=[redacted] [redacted] [redacted]"},
      {"quoted_value_after_the_name_as_its_own_word", "--api-key \"two words\" --verbose",
       "--api-key [redacted] [redacted] --verbose"},
      // The word that closes a quote still counts for the rest of the line.
      {"closing_word_opens_the_next_secret", "token \"a\"b {\"Authorization\":\"Bearer abc123\"} tail",
       "token [redacted] [redacted] [redacted] tail"},
      {"quoted_scheme_and_credentials", "{\"Authorization\": \"Bearer abc123\", \"user\": \"bob\"}",
       "{\"Authorization\": [redacted] [redacted] \"user\": \"bob\"}"},
      {"quoted_words_of_other_keys_kept", "msg=\"hello world\" user=\"jane doe\"", "msg=\"hello world\" user=\"jane doe\""},
      {"private_key_in_quotes", "private_key=\"-----BEGIN PRIVATE KEY-----MIIEvQIBADANBgkqhkiG9w0B\" done",
       "private_key=[redacted] [redacted] [redacted] done"},
      {"private_key_in_json", "\"private_key\": \"-----BEGIN PRIVATE KEY-----\\nMIIEvQIBADAN\\n-----END PRIVATE KEY-----\\n\",",
       "\"private_key\": [redacted] [redacted] [redacted] [redacted] [redacted]"},
      // names in subscripts and after prefixes, spaced separators, "=>" unspaced
      {"subscript_spaced", "params[\"access_token\"] = \"abc def\" ok", "params[\"access_token\"] = [redacted] [redacted] ok"},
      {"environment_prefix", "$env:API_TOKEN = \"abc\" ok", "$env:API_TOKEN = [redacted] ok"},
      {"symbol_subscript", "self.config[:api_secret] = 'abc' ok", "self.config[:api_secret] = [redacted] ok"},
      {"arrow_without_blanks", "{\"secret\"=>\"two words\"} ok", "{\"secret\"=>[redacted] [redacted] ok"},
      // a private key on one line, masked from its BEGIN to its END as one
      {"private_key_with_escaped_breaks", "pem='-----BEGIN EC PRIVATE KEY-----\\nMHcCAQEE\\n-----END EC PRIVATE KEY-----\\n' ok",
       "pem='[redacted]\\n' ok"},
      {"private_key_with_blanks", "got -----BEGIN PRIVATE KEY----- MIIEvQ -----END PRIVATE KEY----- ok", "got [redacted] ok"},
      {"private_key_whose_end_is_cut_short",
       "a -----BEGIN PRIVATE KEY----- MIIEvQ -----END PRIVATE b -----BEGIN PRIVATE KEY----- MIIEvg -----END PRIVATE KEY----- c",
       "a [redacted] b [redacted] c"},
      // a table's scheme and credentials in cells of their own, the next cell
      // after a name in a cell too
      {"scheme_and_credentials_in_cells", "| Authorization | Bearer | abc123XYZ | ok |",
       "| Authorization | [redacted] | [redacted] | ok |"},
      {"credentials_cell_after_a_named_cell", "| authorization | session | LdReBoXrGlBwGjSsAtNmAh |",
       "| authorization | [redacted] | [redacted] |"},
      // an END cut short by a log-in: the log-in's words still mask its password
      {"private_key_whose_end_is_a_log_in", "a -----BEGIN PRIVATE KEY----- MIIEvQ -----END A1 LOGIN ana \"two words\" ok",
       "a [redacted] [redacted] ana [redacted] [redacted] ok"},
      {"private_key_unquoted_up_to_its_end_line", "private_key=-----BEGIN PRIVATE KEY-----MIIEvQIBADAN -----END PRIVATE KEY----- done",
       "private_key=[redacted] [redacted] [redacted] [redacted] PRIVATE KEY----- done"},

      // keys of something, also inside a list joined by ";"
      {"storage_connection_string",
       "DefaultEndpointsProtocol=https;AccountName=x;AccountKey=ZZab12cd34ef56==;EndpointSuffix=core.windows.net",
       "DefaultEndpointsProtocol=https;AccountName=x;AccountKey=[redacted]"},
      {"names_ending_in_key", "client_key=abc123 encryption_key=def456 AccountKey=ghi789 key=kept",
       "client_key=[redacted] encryption_key=[redacted] AccountKey=[redacted] key=kept"},

      // known token prefixes after "=" or ":"
      {"prefix_after_equals", "key=ghp_abcdef123", "key=[redacted]"},
      {"prefix_after_colon_in_json", "{\"value\":\"xoxp-1234-5678\"}", "{\"value\":[redacted]"},
      {"jwt_after_equals", "jwt_value=eyJhbGciOiJIUzI1NiJ9.e30.sig", "jwt_value=[redacted]"},
      {"email_after_colon", "to:jane@example.com", "[redacted]"},

      // published prefixes, one line each
      {"aws_access_key_id", "id AKIAIOSFODNN7EXAMPLE", "id [redacted]"},
      {"aws_temporary_key_id", "id ASIAIOSFODNN7EXAMPLE", "id [redacted]"},
      {"region_word_kept", "timezone Asia/Tokyo", "timezone Asia/Tokyo"},
      {"google_api_key", "AIzaSyA-abcdefghijklmnop", "[redacted]"},
      {"google_oauth_token", "ya29.a0AfH6SMBx", "[redacted]"},
      {"digitalocean_token", "dop_v1_abcdef0123", "[redacted]"},
      {"stripe_secret_key", "sk_live_51Habcdef", "[redacted]"},
      {"stripe_restricted_key", "rk_live_51Habcdef", "[redacted]"},
      {"stripe_webhook_secret", "whsec_abcdef0123", "[redacted]"},
      {"github_fine_grained_token", "github_pat_11ABCDEFG0123", "[redacted]"},
      {"github_app_tokens", "ghu_abcdef12 ghs_abcdef12 ghr_abcdef12", "[redacted] [redacted] [redacted]"},
      {"gitlab_token", "glpat-abcdefghij", "[redacted]"},
      {"slack_user_token", "xoxp-1234-5678-90ab", "[redacted]"},
      {"slack_app_token", "xapp-1-A0123-4567", "[redacted]"},
      {"npm_token", "npm_abcdefghij0123", "[redacted]"},
      {"pypi_token", "pypi-AgEIcHlwaS5vcmc", "[redacted]"},
      {"docker_hub_token", "dckr_pat_abcdef012", "[redacted]"},
      {"hugging_face_token", "hf_abcdefghij0123", "[redacted]"},
      {"replicate_token", "r8_abcdefghij0123", "[redacted]"},
      {"token_that_reads_as_a_name", "ghp_Zq4pwdD9 next", "[redacted] [redacted]"},

      // A pair's name at the end of a word masked for another reason still
      // masks its value, the next word.
      {"masked_word_ending_with_a_name", "token msg={'secret': 'Qw8rTy2uIo'} ok", "token [redacted] [redacted] ok"},
      {"cookie_pair_ending_with_a_name", "Cookie: a=1; msg={'secret': 'Qw8rTy2uIo'} ok",
       "Cookie: [redacted] msg=[redacted] [redacted] ok"},

      // JSON logged inside a string, its quotes escaped
      {"escaped_json_member", "{\\\"password\\\":\\\"hunter2hunter2\\\"} sent", "{\\\"password\\\":[redacted] sent"},
      {"escaped_json_in_a_quoted_body", "body=\"{\\\"user\\\":\\\"bob\\\",\\\"api_key\\\":\\\"abc123secretXYZ\\\"}\" sent",
       "body=\"{\\\"user\\\":\\\"bob\\\",\\\"api_key\\\":[redacted] sent"},
      {"escaped_json_value_of_several_words", "{\\\"password\\\": \\\"my long phrase\\\"} ok",
       "{\\\"password\\\": [redacted] [redacted] [redacted] ok"},

      // XML elements
      {"xml_element", "<password>hunter2xml</password>", "<password>[redacted]"},
      {"xml_element_inside_others", "sent <auth><apiKey>abc123secretXYZ</apiKey></auth> ok", "sent <auth><apiKey>[redacted] ok"},
      {"xml_content_of_several_words", "<password>correct horse</password> ok", "<password>[redacted] [redacted] ok"},
      {"xml_element_name_as_its_own_word", "<token type=\"bearer\">abc123secretXYZ</token> ok", "<token [redacted] ok"},

      // URL-encoded pairs
      {"url_encoded_pair", "api_key%3Dabc123secretXYZ in query", "api_key%3D[redacted] in query"},
      {"url_encoded_colon", "password%3ahunter2xyz ok", "password%3a[redacted] ok"},
      {"url_encoded_json_member", "%22password%22%3A%22hunter2xyz%22 x", "%22password%22%3A[redacted] x"},
      {"url_encoded_query_inside_a_parameter", "GET /login?next=%2Fcb%3Fq%3D1%26token%3Dabc123secretXYZ HTTP/1.1",
       "GET /login?next=%2Fcb%3Fq%3D1%26token%3D[redacted] HTTP/1.1"},

      // well-known token shapes with no name before them
      {"chat_webhook", "POST https://hooks.slack.com/services/T0123ABCD/B0123ABCD/abcdefghijklmnopqrstuvwx failed",
       "POST https://hooks.slack.com/services/[redacted] failed"},
      {"chat_webhook_with_an_id", "https://discord.com/api/webhooks/123456789012345678/abcDEF-ghiJKL_mnoPQRstu posted",
       "https://discord.com/api/webhooks/[redacted] posted"},
      {"bot_token_in_a_path", "GET https://api.telegram.org/bot123456789:AAHdqTcvCH1vGWJxfSeofSAs0K5PALDsaw/sendMessage 200",
       "GET https://api.telegram.org/bot[redacted] 200"},
      {"shop_token", "shop shpat_0123456789abcdef0123456789abcdef", "shop [redacted]"},
      {"mail_api_key", "using key-0123456789abcdef0123456789abcdef now", "using [redacted] now"},
      {"signed_address", "GET https://acct.blob.core.windows.net/c/f.pdf?sv=2022-11-02&se=2030&sig=abcDEF123%2Bxyz%3D 200",
       "GET https://acct.blob.core.windows.net/c/f.pdf?sv=2022-11-02&se=2030&sig=[redacted] 200"},
      {"oauth_code", "GET /oauth/callback?code=4/0AX4XfWh-abcdef123&state=xyz HTTP/1.1", "GET /oauth/callback?code=[redacted] HTTP/1.1"},
      {"session_cookie", "sent SESSION=ZjE2YTk3YjUtOGM0 ok", "sent SESSION=[redacted] ok"},

      // ordinary lines near those shapes stay as they are
      {"exit_codes_and_signals_kept", "process exited with code=1 code=ERR_TIMEOUT2 signal=15 sig=SIGTERM caught sig 15",
       "process exited with code=1 code=ERR_TIMEOUT2 signal=15 sig=SIGTERM caught sig 15"},
      {"short_query_code_kept", "GET /countries?code=US&page=2 200", "GET /countries?code=US&page=2 200"},
      {"session_words_kept", "session=3 started; session=finished sessions=42", "session=3 started; session=finished sessions=42"},
      {"markup_and_arrows_kept", "<div>hello</div> <user>bob</user> a->b x>y if(a<b)", "<div>hello</div> <user>bob</user> a->b x>y if(a<b)"},
      {"addresses_near_the_shapes_kept", "posting to hooks.slack.com/ failed; GET /api/webhooks/list /bottle/123:abc /bot12:short/",
       "posting to hooks.slack.com/ failed; GET /api/webhooks/list /bottle/123:abc /bot12:short/"},
      {"words_like_a_mail_key_kept", "key-value store, monkey-patched key-0123 key-0123456789abcdef0123456789abcdef0",
       "key-value store, monkey-patched key-0123 key-0123456789abcdef0123456789abcdef0"},
      {"percent_signs_kept", "100%25 done, 50% of %zz and user%3Dbob", "100%25 done, 50% of %zz and user%3Dbob"},
      // a shell's pipe after a name is no table's bar: only the word after the name goes
      {"pipe_after_a_name_is_no_table", "+ echo $DB_PASSWORD | docker login --username ci registry.example.com",
       "+ echo $DB_PASSWORD [redacted] docker login --username ci registry.example.com"},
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

TEST(RedactLogTail, SecretNames) {
  struct Case {
    const char* key;
    bool secret;
  } cases[] = {
      {"password", true},        {"DB_PASSWORD", true},    {"PGPASSWORD", true},   {"openaiApiKey", true},
      {"X-Api-Key", true},       {"--api-key", true},      {"client_secret", true}, {"access_token", true},
      {"refresh-token", true},   {"Set-Cookie", true},     {"credentials", true},  {"privateKey", true},
      {"aws_access_key_id", true}, {"PHPSESSID", true},    {"session_id", true},   {"X-Amz-Signature", true},
      {"smtp_pass", true},       {"dbPass", true},         {"MYSQL_PWD", true},    {"basic_auth", true},
      {"sid", true},             {"id_jwt", true},         {"Authorization", true}, {"Bearer", true},
      {"passed", false},         {"bypass", false},        {"author", false},      {"side", false},
      {"client_key", true},      {"encryptionKey", true},  {"AccountKey", true},   {"SIGNING-KEY", true},
      {"user", false},           {"session", false},       {"key", false},         {"redacted", false},
      {"key_id", false},         {"monkey", false},        {"keyboard", false},    {"KEYNAME", false},
      // A compound joins a list word to others; a word that only begins with
      // one is another word.
      {"db_password", true},     {"sessionId", true},      {"token_count", true},  {"client.secret", true},
      {"tokenizer", false},      {"tokens", false},        {"cookies", false},     {"secretary", false},
      {"passwords", false},      {"session_identifier", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_secret_name(c.key), c.secret) << c.key;
}

// Plurals that name secrets, and those that count things here.
TEST(RedactLogTail, PluralNames) {
  for (std::string_view key : {"passwords", "PASSWORDS", "api_keys", "API_KEYS", "apiKeys", "api-keys", "secrets",
                               "client_secrets", "db_passwords", "passphrases", "passwds", "signing_keys"})
    EXPECT_TRUE(is_plural_secret_name(key)) << key;
  for (std::string_view key : {"tokens", "max_tokens", "cookies", "keys", "monkeys", "sessions", "codes", "passes",
                               "bypasses", "password", "api_key", "s"})
    EXPECT_FALSE(is_plural_secret_name(key)) << key;
}

// After a name that is an ordinary word too, what reads as a value; after a
// name alone, another option's name is no value.
TEST(RedactLogTail, WordsThatReadAsValuesOrOptions) {
  for (std::string_view w : {"7f3c9e2a51b84d06", "Tr0ub4dor&3", "correct-horse", "Hunter2go", "'S3cr3t!pw',", "aBcDeFgHiJ"})
    EXPECT_TRUE(looks_like_value(w)) << w;
  for (std::string_view w : {"not", "rejected", "keychain", "expired.", "Missing", "unavailable,", "(401)", "hunter2"})
    EXPECT_FALSE(looks_like_value(w)) << w;
  for (std::string_view w : {"-p", "--password,", "'--api-key',", "-e", "--no-auth-warning"})
    EXPECT_TRUE(is_option_word(w)) << w;
  for (std::string_view w : {"-----BEGIN", "-", "--", "-1", "--=x", "-p@ss", "value"})
    EXPECT_FALSE(is_option_word(w)) << w;
}

// Every secret pair, built from its parts: names (list words, compounds, case
// variants) x the wrappers a pair is logged in x kinds of values. The value
// never survives; the line around it does.
TEST(RedactLogTail, GeneratedPairsNeverShowTheirValue) {
  // The cookie and Authorization headers mask more than their value; they
  // have lines of their own in the table above.
  const std::vector<std::string> names = {
      "password", "PASSWORD",      "Password",      "passwd",      "secret",      "token",    "api_key",
      "apiKey",   "X-Api-Key",     "passphrase",    "refresh_token", "client_secret", "db_password",
      "DB_PASSWORD", "sessionId",  "access_token",  "private_key", "client.secret", "x-api-key",
  };
  // These mask only a value that looks generated: every value kind below
  // but the one with blanks.
  const std::vector<std::string> generated_only_names = {"session", "SESSION", "code", "sig"};
  struct Wrapper {
    std::string form;  // K: the name, V: the value
    bool quoted;       // V may hold blanks
    bool percent;      // V is written percent-encoded
    bool bare;         // the name alone before the value, no separator
    bool grouped = false;  // V is a later member of a tuple, list or record
  };
  const std::vector<Wrapper> wrappers = {
      {"K=V", false, false, false},
      {"K:V", false, false, false},
      {"K: V", false, false, false},
      {"K = V", false, false, false},
      {"K=\"V\"", true, false, false},
      {"K: \"V\"", true, false, false},
      {"'K' => 'V',", true, false, false},
      {"\"K\": \"V\"", true, false, false},
      {"{\"K\":\"V\"}", true, false, false},
      {"{\"user\": \"bob\", \"K\": \"V\"}", true, false, false},
      {"'K': 'V'", true, false, false},
      {"{'K': 'V'}", true, false, false},
      {"params={'K': 'V'}", true, false, false},
      {"params={'page':2,'K':'V'}", true, false, false},
      {"[(\"K\", \"V\")]", true, false, false},
      {"ctx=[(\"K\", \"V\")]", true, false, false},
      {"ctx=[('user','bob'),('K','V')]", true, false, false},
      {"msg=\"{\\\"K\\\": \\\"V\\\"}\"", true, false, false},
      {"msg=\"{\\\"a\\\":1,\\\"K\\\":\\\"V\\\"}\"", true, false, false},
      {"body=\"{\\\\\\\"K\\\\\\\": \\\\\\\"V\\\\\\\"}\"", true, false, false},
      {"body=\"{\\\"ctx\\\":[[\\\"a\\\",1],[\\\"K\\\",\\\"V\\\"]]}\"", true, false, false},
      {"GET /cb?a=1&K=V&b=2 HTTP/1.1", false, false, false},
      {"<K>V</K>", true, false, false},
      {"<req><K>V</K></req>", true, false, false},
      {"K%3DV", true, true, false},
      {"%22K%22%3A%22V%22", true, true, false},
      {"GET /login?next=%2Fcb%3Fa%3D1%26K%3DV HTTP/1.1", true, true, false},
      {"--K V", false, false, true},
      {"K=('bob', 'V')", true, false, false, true},
      {"K=[\"bob\", \"V\"]", true, false, false, true},
      {"K = (bob, V)", true, false, false, true},
      // A pair of its own where a name before it waits for a generated value.
      {"code K=\"V\"", true, false, false},
      // The name in a subscript, one or two deep, or after a symbol's ":", an
      // environment's prefix or an object's ".", its separator spaced or not.
      {"params[\"K\"] = \"V\"", true, false, false},
      {"env['K'] = 'V'", true, false, false},
      {"params[\"K\"]=\"V\"", true, false, false},
      {"cfg[\"db\"][\"K\"] = \"V\"", true, false, false},
      {"cfg['db']['K']='V'", true, false, false},
      {"cfg[ 'db' ][ 'K' ] = 'V'", true, false, false},
      {"self.config[:K] = \"V\"", true, false, false},
      {"{:K => \"V\"}", true, false, false},
      {"{:K=>'V'}", true, false, false},
      {"$env:K = \"V\"", true, false, false},
      {"$Env:K='V'", true, false, false},
      {"export K=\"V\"", true, false, false},
      {"ENV['K'] = 'V'", true, false, false},
      {"os.environ[\"K\"] = \"V\"", true, false, false},
      {"self.K = \"V\"", true, false, false},
      // Tabs, and "=>" and ":=" with and without blanks.
      {"K\t=\tV", false, false, false},
      {"\"K\":\t\"V\"", true, false, false},
      {"K=>V", false, false, false},
      {"K => V", false, false, false},
      {"{\"K\"=>\"V\"}", true, false, false},
      {"'K' =>'V'", true, false, false},
      {"K:=V", false, false, false},
      {"K := \"V\"", true, false, false},
      // Curly quotes, around the value and the name.
      {"K: \u201CV\u201D", true, false, false},
      {"K=\u2018V\u2019", true, false, false},
      {"{\u201CK\u201D: \u201CV\u201D}", true, false, false},
      {"\u2018K\u2019 => \u2018V\u2019,", true, false, false},
      // A table's cell beside the name's, the cells parted by bars.
      {"| K | V |", true, false, false},
      {"|K|V|", true, false, false},
      {"| K   |   V   | x |", true, false, false},
      {"\u2502 K \u2502 V \u2502", true, false, false},
      {"\u2503 K \u2503 V \u2503 x \u2503", true, false, false},
      {"\u2551 K \u2551 V \u2551", true, false, false},
  };
  struct Value {
    std::string text;
    bool generated;
  };
  const std::vector<Value> values = {
      {"9f86d081884c7d65ab12", true},               // hex
      {"QWxhZGRpbjpvcGVuU2VzYW1l==", true},         // Base64, padded
      {"U2VjcmV0S2V5VmFsdWU3", true},               // Base64, unpadded
      {"QwErTyUiOpAsDfGh", true},                   // letters only, mixed case
      {"Ab3/Xy+9_k.Q-zzT7", true},                  // with / + _ . -
      {"correct Horse9 battery staple", false},     // blanks, in quotes
  };
  const auto percent_encoded = [](std::string_view v) {
    std::string out;
    for (char c : v) {
      if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
        out.push_back(c);
      } else {
        char buf[4];
        std::snprintf(buf, sizeof buf, "%%%02X", static_cast<unsigned char>(c));
        out.append(buf);
      }
    }
    return out;
  };
  // K and V stand alone: beside another capital ("ENV") they are text.
  const auto replaced = [](std::string form, std::string_view k, std::string_view v) {
    const auto fill = [&form](char mark, std::string_view with) {
      const auto capital = [&form](std::size_t i) { return i < form.size() && form[i] >= 'A' && form[i] <= 'Z'; };
      for (auto at = form.find(mark); at != std::string::npos; at = form.find(mark, at + 1)) {
        if ((at > 0 && capital(at - 1)) || capital(at + 1)) continue;
        form.replace(at, 1, with);
        at += with.size() - 1;
      }
    };
    fill('K', k);
    fill('V', v);
    return form;
  };
  const std::string before = "12:00:01 INFO ";
  const std::string after = " status=ok";
  int checked = 0;
  const auto check = [&](const std::string& name, const Wrapper& w, const Value& v) {
    const std::string value = w.percent ? percent_encoded(v.text) : v.text;
    const std::string pair = replaced(w.form, name, value);
    const std::string line = before + pair + after;
    const std::string out = redact_log_tail(line);
    // No piece of the value survives, nor any of its blank-separated words.
    std::size_t from = 0;
    while (from < v.text.size()) {
      const std::size_t blank = std::min(v.text.find(' ', from), v.text.size());
      const std::string word = v.text.substr(from, blank - from);
      EXPECT_EQ(out.find(w.percent ? percent_encoded(word) : word), std::string::npos) << line << "\n-> " << out;
      from = blank + 1;
    }
    // The line around the value survives, the name with what precedes it.
    EXPECT_TRUE(out.starts_with(before) && out.ends_with(after)) << line << "\n-> " << out;
    const std::string up_to_name = replaced(w.form.substr(0, w.form.find('K') + 1), name, value);
    EXPECT_NE(out.find(up_to_name), std::string::npos) << line << "\n-> " << out;
    EXPECT_EQ(redact_log_tail(out), out) << line;
    ++checked;
  };
  for (const auto& w : wrappers)
    for (const auto& v : values) {
      if (!v.generated && !w.quoted) continue;
      for (const auto& name : names) check(name, w, v);
      if (!v.generated || w.bare || w.grouped) continue;
      for (const auto& name : generated_only_names) check(name, w, v);
    }
  EXPECT_GT(checked, 1000);
}

// A line built around a secret: no blank-separated word of the secret
// survives, every text of `kept` does, and masking again changes nothing.
void expect_masked(const std::string& text, const std::string& secret, const std::vector<std::string>& kept) {
  const std::string out = redact_log_tail(text);
  for (std::size_t from = 0; from < secret.size();) {
    const std::size_t blank = std::min(secret.find(' ', from), secret.size());
    EXPECT_EQ(out.find(secret.substr(from, blank - from)), std::string::npos) << text << "\n-> " << out;
    from = blank + 1;
  }
  for (const auto& part : kept) EXPECT_NE(out.find(part), std::string::npos) << "lost " << part << "\n" << text << "\n-> " << out;
  EXPECT_EQ(redact_log_tail(out), out) << text;
}

// `form` with each "@X" of `fills` replaced.
std::string filled(std::string form, const std::vector<std::pair<std::string, std::string>>& fills) {
  for (const auto& [mark, with] : fills)
    for (auto at = form.find(mark); at != std::string::npos; at = form.find(mark, at + with.size()))
      form.replace(at, mark.size(), with);
  return form;
}

// Values of secrets as they come: generated ones of several kinds, and
// written ones (one with blanks, one that holds a secret's name).
const std::vector<std::string>& secret_values() {
  static const std::vector<std::string> values = {
      "9f86d081884c7d65ab12", "QWxhZGRpbjpvcGVuU2VzYW1l==", "QwErTyUiOpAsDfGh", "Ab3/Xy+9_k.Q-zzT7",
      "Tr0ub4dor&3", "pass-word-2026x", "correct Horse9 battery",
  };
  return values;
}

// A cookie's record (a "name" member and a member only cookies have) and a
// record named for a secret (a form's field, an environment's entry) never
// show their "value" member, whatever the record's notation and order; the
// records around them, and records named otherwise, stay.
TEST(RedactLogTail, GeneratedRecordsOfCookiesAndSecretsNeverShowTheirValue) {
  // @N the record's name, @V its value, @K another member's key (its value true).
  const std::vector<std::string> forms = {
      "{\"name\": \"@N\", \"value\": \"@V\", \"@K\": true}",
      "{\"value\":\"@V\",\"name\":\"@N\",\"@K\":true}",
      "[{\"name\": \"@N\", \"value\": \"@V\", \"@K\": true}, {\"name\": \"theme\", \"value\": \"dark\"}]",
      "{'@K': True, 'name': '@N', 'value': '@V'}",
      "{ name: '@N', value: '@V', @K: true }",
      "{\"name\"=>\"@N\", \"value\"=>\"@V\", \"@K\"=>true}",
      "{\\\"name\\\":\\\"@N\\\",\\\"value\\\":\\\"@V\\\",\\\"@K\\\":true}",
      "Cookie(version=0, name='@N', value='@V', @K=True)",
      "fill(name='@N', value='@V', @K=1)",
  };
  const std::vector<std::string> cookie_names = {"li_at", "CTK", "JSESSIONID", "_ga", "session_token", "csrftoken"};
  const std::vector<std::string> cookie_members = {"domain", "expires", "expiry", "httpOnly", "sameSite", "secure"};
  const std::vector<std::string> secret_names = {"password", "DB_PASSWORD", "api_key", "client_secret", "token"};
  const std::vector<std::string> other_names = {"first_name", "email_opt_in", "theme", "q"};
  const std::string before = "12:00:01 DEBUG state ", after = " status=ok";
  int checked = 0;
  for (const auto& form : forms)
    for (const auto& value : secret_values()) {
      // What precedes the value survives, but for the quote that opens it.
      const auto up_to_value = [&](const std::string& name, const std::string& key) {
        std::string head = filled(form.substr(0, form.find("@V")), {{"@N", name}, {"@K", key}});
        while (!head.empty() && (head.back() == '"' || head.back() == '\'' || head.back() == '\\')) head.pop_back();
        return head;
      };
      const auto check = [&](const std::string& name, const std::string& key) {
        const std::string line = before + filled(form, {{"@N", name}, {"@V", value}, {"@K", key}}) + after;
        expect_masked(line, value, {before + up_to_value(name, key), after});
        ++checked;
      };
      for (const auto& name : cookie_names)
        for (const auto& member : cookie_members) check(name, member);
      for (const auto& name : secret_names) check(name, "type");
      // Named otherwise, with no member of a cookie's: the record stays.
      for (const auto& name : other_names) {
        const std::string line = before + filled(form, {{"@N", name}, {"@V", "Ana Lima"}, {"@K", "type"}}) + after;
        EXPECT_EQ(redact_log_tail(line), line);
      }
    }
  // A cookie's record without a value stays.
  for (const auto& member : cookie_members) {
    const std::string line = before + "{\"name\": \"li_at\", \"" + member + "\": true, \"path\": \"/\"}" + after;
    EXPECT_EQ(redact_log_tail(line), line);
  }
  EXPECT_GT(checked, 2000);
}

// A cookie jar's line (domain, subdomains flag, path, secure flag, expiry,
// name, value, parted by tabs) never shows the value, also after words that
// began such a line's fields and broke off.
TEST(RedactLogTail, GeneratedCookieJarLinesNeverShowTheValue) {
  int checked = 0;
  for (const std::string prefix : {"", "DEBUG jar: ", "TRUE\t/\tTRUE\t0 ", "x\tTRUE\t/x ", "FALSE FALSE\t"})
    for (const std::string domain : {".linkedin.com", "#HttpOnly_.indeed.com", "www.dice.com"})
      for (const std::string flags : {"TRUE\t/\tTRUE", "FALSE\t/jobs\tFALSE"})
        for (const std::string expiry : {"0", "1781234567"})
          for (const std::string name : {"li_at", "CTK", "session_token"})
            for (const auto& value : secret_values()) {
              if (value.find(' ') != std::string::npos) continue;
              const std::string head = prefix + domain + "\t" + flags + "\t" + expiry + "\t" + name + "\t";
              std::vector<std::string> kept = {prefix + domain, "\t" + expiry + "\t" + name + "\t"};
              // Whole fields before take the domain for a name and mask the flag after it.
              if (!prefix.starts_with("TRUE")) kept.push_back(prefix + domain + "\t" + flags + "\t" + expiry);
              expect_masked(head + value, value, kept);
              ++checked;
            }
  EXPECT_GT(checked, 100);
  for (const std::string line : {"flags TRUE / FALSE mean subdomains and secure", "TRUE\t/\tTRUE\t0\tli_at",
                                 "the jar said TRUE\t/\tTRUE\tnever\tx\ty"})
    EXPECT_EQ(redact_log_tail(line), line);
}

// A secret's name written as words or in the plural masks a value after a
// separator, or a next word that reads as a value; followed by prose, the
// line stays as it is.
TEST(RedactLogTail, GeneratedNamesAsWordsOrPlurals) {
  const std::vector<std::string> names = {
      "API key",   "API Key",   "api key",  "API keys", "access key", "private key", "client key", "API tokens",
      "passwords", "Passwords", "PASSWORDS", "api_keys", "API_KEYS",  "apiKeys",     "client_secrets",
      "db_passwords", "passphrases",
  };
  const std::vector<std::string> separators = {" ", ": ", ":", "=", " = ", " => "};
  const std::string before = "12:00:01 INFO ", after = " (from settings)";
  int checked = 0;
  for (const auto& name : names) {
    for (const auto& sep : separators)
      for (const auto& value : secret_values()) {
        const std::string written = value.find(' ') == std::string::npos ? value : "\"" + value + "\"";
        expect_masked(before + name + sep + written + after, value, {before + name, after});
        ++checked;
      }
    const std::string list = "['Zq8rTy2uIo77', 'Ab3Xy9kQzT55']";
    expect_masked(before + name + ": " + list + after, "Zq8rTy2uIo77 Ab3Xy9kQzT55", {before + name, after});
    for (const std::string prose : {"not set; AI answers are off", "is stored in your keychain", "do not match",
                                    "expired.", "missing, using none", "rotated (3 of them)", "--from-file"}) {
      const std::string line = before + name + " " + prose;
      EXPECT_EQ(redact_log_tail(line), line);
    }
  }
  EXPECT_GT(checked, 600);
}

// The password options of command-line tools, as a shell trace or a
// program's list of arguments shows them: the value never shows, whatever
// it holds, and the words after it stay. {...}: the argument a trace quotes
// when the value holds a blank; U: a user, V: the password.
TEST(RedactLogTail, GeneratedPasswordOptionsOfTools) {
  const std::vector<std::string> commands = {
      "curl -sS -u {@U:@V} https://api.example.com/x",
      "curl --user {@U:@V} -X POST https://api.example.com/x",
      "curl {--user=@U:@V} -o out.json https://api.example.com/x",
      "curl {-u@U:@V} https://api.example.com/x",
      "curl -U {@U:@V} -x proxy.example.com:3128 https://api.example.com/x",
      "http -a {@U:@V} POST https://api.example.com/x",
      "xh -a {@U:@V} https://api.example.com/x",
      "lftp -u {@U,@V} sftp://files.example.com",
      "mysql -h db -u @U {-p@V} jobs",
      "mysql -h db -u @U -p {@V} jobs",
      "/usr/bin/mysqldump -u @U {-p@V} --single-transaction jobs",
      "mariadb -u @U {-p@V} jobs",
      "mongosh mongodb://db:27017/jobs -u @U -p {@V} --quiet",
      "mongodump -u @U -p {@V} --out /backup",
      "docker login -u @U -p {@V} registry.example.com",
      "podman login registry.example.com -u @U -p {@V} --tls-verify",
      "helm registry login registry.example.com -u @U -p {@V} --insecure",
      "redis-cli -h cache -a {@V} ping",
      "valkey-cli -a {@V} --raw info",
      "sshpass -p {@V} ssh deploy uptime",
      "sshpass {-p@V} rsync -a out/ deploy:/srv",
  };
  const std::string user = "ci-bot";
  // Each argument quoted, as a program's list of them prints it.
  const auto as_list = [](const std::string& command) {
    std::string out = "[";
    bool quoted = false;
    std::string arg;
    const auto add = [&] {
      if (arg.empty()) return;
      out += (out.size() > 1 ? ", '" : "'") + arg + "'";
      arg.clear();
    };
    for (char c : command) {
      if (c == '{' || c == '}') {
        quoted = c == '{';
      } else if (c == ' ' && !quoted) {
        add();
      } else {
        arg.push_back(c);
      }
    }
    add();
    return out + "]";
  };
  int checked = 0;
  for (const auto& command : commands)
    for (const auto& value : secret_values()) {
      const bool blank = value.find(' ') != std::string::npos;
      const std::string rest = command.substr(command.find('}') + 1);
      for (const std::string trace : {"+ @", "++ @", "[backup] running: @"}) {
        // The shell quotes an argument with a blank.
        const std::string with = filled(command, {{"{", blank ? "'" : ""}, {"}", blank ? "'" : ""}});
        const std::string line = filled(trace, {{"@", filled(with, {{"@U", user}, {"@V", value}})}});
        expect_masked(line, value, {rest.empty() ? line.substr(0, 2) : filled(rest, {{"@U", user}})});
        ++checked;
      }
      const std::string listed = "DEBUG backup: running " + as_list(filled(command, {{"@U", user}, {"@V", value}}));
      expect_masked(listed, value, {"DEBUG backup: running ['"});
      ++checked;
    }
  EXPECT_GT(checked, 500);
  // The same tools without a password, other options that take a value,
  // and a list of option names stay as they are.
  for (const std::string line : {
           "+ docker run -p 8080:80 -e TZ=UTC nginx:1.27",
           "+ psql -h db.internal -p 5432 -U corvane -d jobs",
           "+ ssh -p 2222 deploy uptime",
           "+ curl -sS -o /dev/null --user-agent 'Mozilla/5.0 (X11)' https://www.example.com/robots.txt",
           "+ mysql -u root -p",
           "+ mysql -u root -p -e 'select 1'",
           "+ redis-cli -h cache -p 6379 ping",
           "+ docker login registry.example.com",
           "+ sshpass -e ssh deploy uptime",
           "mysql options: -u, -p, -h, --port",
       })
    EXPECT_EQ(redact_log_tail(line), line);
}

// Log-ins in clients' debug output: a mail client's AUTH with a mechanism
// and its response, a key-value store's AUTH with a user and a password,
// IMAP's LOGIN and AUTHENTICATE after a tag; each as a client prints what it
// sends.
TEST(RedactLogTail, GeneratedProtocolLogIns) {
  const std::vector<std::string> prints = {"@", "send: '@\\r\\n'", "C: @", "> b'@\\r\\n'", "[smtp] >>> @"};
  const std::vector<std::string> responses = {"AGFuYUBleGFtcGxlLmNvbQBIdW50ZXIy", "dXNlcj1hbmEBYXV0aD1CZWFyZXIgeWEyOQEB",
                                              "YW5hIDVmNGRjYzNiNWFhNzY1ZDYxZDgzMjdkZWI4ODJjZjk5"};
  int checked = 0;
  for (const auto& print : prints) {
    for (const std::string mechanism : {"PLAIN", "LOGIN", "XOAUTH2", "OAUTHBEARER", "CRAM-MD5", "plain"})
      for (const auto& response : responses) {
        expect_masked(filled(print, {{"@", "AUTH " + mechanism + " " + response}}), response, {});
        expect_masked(filled(print, {{"@", "A7 AUTHENTICATE " + mechanism + " " + response}}), response, {"A7 AUTHENTICATE"});
        checked += 2;
      }
    for (const std::string command : {"A001 LOGIN", "a1 LOGIN", "KLMB3 LOGIN", "a1 login", "A0001 Login"})
      for (const std::string password : {"Imap-S3cret", "\"Imap-S3cret Pa55\"", "hunter22x"}) {
        expect_masked(filled(print, {{"@", command + " ana.lima " + password}}), filled(password, {{"\"", ""}}),
                      {command + " ana.lima"});
        ++checked;
      }
  }
  for (const std::string password : {"kv-S3cret-77", "Zq8rTy2uIoZx7Vb"}) {
    expect_masked("redis> AUTH default " + password, password, {"redis> AUTH"});
    expect_masked("redis> AUTH " + password, password, {"redis> AUTH"});
    expect_masked("1715332442.123456 [0 127.0.0.1:51234] \"AUTH\" \"corvane\" \"" + password + "\"", password,
                  {"[0 127.0.0.1:51234] \"AUTH\""});
    checked += 3;
  }
  EXPECT_GT(checked, 150);
  // A server's list of mechanisms keeps its names after the one masked
  // with "AUTH"; prose keeps its words.
  EXPECT_EQ(redact_log_tail("reply: b'250 AUTH PLAIN LOGIN XOAUTH2\\r\\n'"), "reply: b'250 AUTH [redacted] LOGIN XOAUTH2\\r\\n'");
  EXPECT_EQ(redact_log_tail("AUTH failed for user ana, retrying"), "AUTH [redacted] for user ana, retrying");
  for (const std::string line : {"user ana.lima logged in via LOGIN page", "LOGIN failed for ana.lima after 3 tries",
                                 "user42 login succeeded from 10.0.0.1 at 09:14",
                                 "send: 'QUIT\\r\\n'", "reply: b'235 2.7.0 Authentication successful\\r\\n'"})
    EXPECT_EQ(redact_log_tail(line), line);
}

// A mail client's log-in over several lines: the server prompts for the
// password (or the client's AUTH gave no response), and the client's next
// line sent is the credentials; the lines after stay.
TEST(RedactLogTail, GeneratedMailLogInDialogues) {
  const std::vector<std::vector<std::string>> openings = {
      {"send: 'AUTH LOGIN YW5hQGV4YW1wbGUuY29t\\r\\n'", "reply: b'334 UGFzc3dvcmQ6\\r\\n'",
       "reply: retcode (334); Msg: b'UGFzc3dvcmQ6'"},
      {"C: AUTH LOGIN", "S: 334 VXNlcm5hbWU6", "C: YW5hQGV4YW1wbGUuY29t", "S: 334 UGFzc3dvcmQ6"},
      {"send: 'AUTH PLAIN\\r\\n'", "reply: b'334 \\r\\n'"},
      {"> AUTH CRAM-MD5", "< 334 PDQxOTI5NDIzNDEuMTI4Mjg0NzJAc291cmNlZm91ci5hbmRyZXcuY211LmVkdT4="},
  };
  const std::vector<std::string> answers = {"send: '@\\r\\n'", "C: @", "> @", "@"};
  const std::vector<std::string> after = {"reply: b'235 2.7.0 Authentication successful\\r\\n'", "send: 'QUIT\\r\\n'"};
  for (const auto& opening : openings)
    for (const auto& answer : answers)
      for (const std::string secret : {"SHVudGVyMi1zdzByZGZpc2g=", "dGVzdHBhc3N3b3Jk", "YW5hIGIxM2Q0ZjZh"}) {
        std::string text;
        for (const auto& line : opening) text += line + "\n";
        text += filled(answer, {{"@", secret}}) + "\n";
        std::string tail;
        for (const auto& line : after) tail += line + "\n";
        expect_masked(text + tail, secret, {tail});
      }
}

// Lines with nothing secret come out as they went in: words near the names
// and shapes, values of the names that count only on generated values.
TEST(RedactLogTail, OrdinaryLinesUnchanged) {
  const std::vector<std::string> lines = {
      "2024-05-01 12:30:45,123 INFO uvicorn running on http://127.0.0.1:8765 (Press CTRL+C to quit)",
      "started in 0.84s, port 49152, pid 31337",
      "reading /home/ana/.local/share/corvane/jobs.db and C:\\Users\\ana\\AppData\\Local\\Corvane\\logs\\backend.log",
      "corvane 1.4.2 (python 3.12.1, fastapi 0.111.0, sqlite 3.45.1)",
      "backend exited: exit code=1",
      "process exited with exit code 1",
      "GET /api/jobs/48213 code=404 in 12ms",
      "HTTP code: 404",
      "{\"code\": \"ERR_TIMEOUT2\", \"detail\": \"upstream timed out\"}",
      "session=3 started",
      "session 3 started; session=finished sessions=42",
      "worker got sig=SIGTERM, shutting down",
      "GET /countries?code=US&page=2 200",
      "tokenizer: bert-base-uncased loaded, max_tokens=4096",
      "tokens used: 512 of 4096",
      "cookies enabled, 3 stored",
      "title: Secretary at Acme Corp (job 48213)",
      "applied job_id=48213 title=\"Senior Security Engineer\" company=\"Tokenize Labs\"",
      "params={'page': 2, 'q': 'python developer'}",
      "ctx=[(\"user\", \"bob\"), (\"role\", \"admin\")]",
      "{\"job_id\": 48213, \"status\": \"applied\", \"company\": \"Acme\"}",
      "msg=\"{\\\"status\\\": \\\"ok\\\", \\\"count\\\": 3}\"",
      "GET /api/jobs?page=2&sort=created_at&order=desc HTTP/1.1 200",
      "job 3f2b8c9e-1a2b-4c3d-9e8f-0a1b2c3d4e5f saved",
      "<status>ok</status> <count>3</count>",
      // Subscripts, prefixes and separators of the secret pairs' shapes, with
      // ordinary names.
      "item[\"state\"] = \"open\"",
      "cfg['db']['host'] = 'localhost'",
      "item[ \"state\" ] = \"open\"",
      "self.config[:timeout] = 30",
      "\"city\" => \"Lisbon\"",
      "{\"name\"=>\"Ana Lima\", \"role\"=>\"admin\"}",
      "$env:TEMP = \"C:\\Temp\"",
      "export PATH=\"/usr/local/bin:$PATH\"",
      "retries := 3",
      "  File \"/app/corvane/runner.py\", line 88, in apply",
      "    result = board.submit(form, timeout=30)",
      // Keys that are not private, on one line.
      "-----BEGIN CERTIFICATE----- MIIBszCCAVmgAwIBAgIU -----END CERTIFICATE-----",
      "pem='-----BEGIN PUBLIC KEY-----\\nMFkwEwYHKoZIzj0CAQYI\\n-----END PUBLIC KEY-----\\n'",
  };
  for (const auto& line : lines) EXPECT_EQ(redact_log_tail(line), line);
}

TEST(RedactLogTail, ValuesThatLookGenerated) {
  for (std::string_view v : {"ZjE2YTk3YjUtOGM0", "4/0AX4XfWh-abcdef123", "abcDEF123+xyz=", "QwErTyUiOpAsDfGh",
                             "9f86d081884c7d65", "QWxhZGRpbg=="})
    EXPECT_TRUE(looks_generated(v)) << v;
  for (std::string_view v : {"1", "404", "US", "finished", "SIGTERM", "ERR_TIMEOUT2", "InvalidGrant", "v1.2.3",
                             "x86_64", "/var/run/app.sock", "1700000000000"})
    EXPECT_FALSE(looks_generated(v)) << v;
}

// A private key's block is masked across its lines: the one mask that
// spans lines.
TEST(RedactLogTail, PrivateKeyBlockAcrossLines) {
  const std::vector<RedactCase> cases = {
      {"block_between_lines",
       "boot ok\nloaded key: -----BEGIN RSA PRIVATE KEY-----\nMIIEowIBAAKCAQEA0Z3VS5JJcds3xfn\n"
       "AbC9+/xyz=\n-----END RSA PRIVATE KEY----- done\nafter token x\n",
       "boot ok\nloaded key: [redacted]\n[redacted]\n[redacted]\n[redacted] done\nafter token [redacted]\n"},
      {"body_with_other_words", "-----BEGIN OPENSSH PRIVATE KEY-----\nb3BlbnNzaC1rZXk tail words\n-----END OPENSSH PRIVATE KEY-----",
       "[redacted]\n[redacted]\n[redacted]"},
      {"end_never_comes", "a\n-----BEGIN EC PRIVATE KEY-----  \nMHcCAQEEIBkg\nmore\n\nlast", "a\n[redacted]\n[redacted]\n[redacted]\n[redacted]\n[redacted]"},
      {"body_before_the_tail_began", "MIIEowIBAAKCAQEA0Z3VS5JJcds3xfnBZ3VS5JJcds3xfnAAKCAQEA0Z3VS5JJcds3\nAbC=\n-----END PRIVATE KEY-----\nnext line",
       "[redacted]\n[redacted]\n[redacted]\nnext line"},
      {"begin_with_text_after_its_marker", "x \"-----BEGIN PRIVATE KEY-----\\n\nMIIEowIBAAKCAQEA0Z3VS5JJcds3xfnBZ3VS5JJcds3xfnAAKCAQEA0Z3VS5JJcds3\n-----END PRIVATE KEY-----\\n\"",
       "x \"[redacted]\n[redacted]\n[redacted]\\n\""},
      {"begin_in_a_secret_value_that_goes_on",
       "private_key=\"-----BEGIN RSA PRIVATE KEY-----\nMIIEowIBAAKCAQEA0Z3VS5JJ\n-----END RSA PRIVATE KEY-----\" ok\nnext",
       "private_key=[redacted] [redacted] [redacted] [redacted]\n[redacted]\n[redacted]\" ok\nnext"},
      {"certificate_kept", "-----BEGIN CERTIFICATE-----\nMIIBszCCAVmgAwIBAgIU\n-----END CERTIFICATE-----",
       "-----BEGIN CERTIFICATE-----\nMIIBszCCAVmgAwIBAgIU\n-----END CERTIFICATE-----"},
      {"end_without_a_body_kept", "log\n-----END PRIVATE KEY-----", "log\n-----END PRIVATE KEY-----"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(redact_log_tail(c.in), c.out) << c.name;
    EXPECT_EQ(redact_log_tail(c.out), c.out) << c.name;
  }
}

// A private key written on one line, its parts parted by escaped line breaks
// (once or twice) or by blanks, as a JSON string, a byte string's repr or a
// message prints it: masked from its BEGIN to its END whatever stands before
// it, and the line goes on after it. Cut before its END, it is masked to the
// line's end and on across the lines up to its END.
TEST(RedactLogTail, PrivateKeyOnOneLine) {
  const std::vector<std::string> body = {"MIIEvQIBADANBgkqhkiG9w0BAQEFAASCBKcwggSjAgEAAoIBAQC7VJTUt9Us8cKj",
                                         "MzEfYyjiWA4R4/M2bS1GB4t7NXp98C3SC6dVMvDuictGeurT8jNbvJZHtCSuYEvu",
                                         "NMoSfm76oqFvAp8Gy0iz5sxjZmSnXyCdPEovGhLa0VzMaQ8s+CLOyS56YyCFGeJZ"};
  const std::vector<std::string> labels = {"PRIVATE KEY", "RSA PRIVATE KEY", "EC PRIVATE KEY", "OPENSSH PRIVATE KEY",
                                           "ENCRYPTED PRIVATE KEY"};
  const std::vector<std::string> breaks = {"\\n", "\\\\n", " "};
  // @: the key.
  const std::vector<std::string> wrappers = {
      "pem='@'", "{\"pem\": \"@\", \"kid\": 7}", "key_data=b'@'", "loaded @", "private_key=\"@\"",
      "msg=\"{\\\"pem\\\":\\\"@\\\"}\"",
  };
  const std::string before = "12:00:01 INFO ";
  const std::string after = " status=ok";
  const std::string next = "next line status=ok";
  for (const auto& label : labels)
    for (const auto& br : breaks)
      for (const auto& wrapper : wrappers) {
        const std::string begin = "-----BEGIN " + label + "-----";
        const std::string end = "-----END " + label + "-----";
        const auto wrapped = [&](const std::string& key) {
          std::string line = wrapper;
          return line.replace(line.find('@'), 1, key);
        };
        const auto shows_body = [&](const std::string& out) {
          for (const auto& part : body)
            if (out.find(part.substr(0, 16)) != std::string::npos || out.find(part.substr(48)) != std::string::npos)
              return true;
          return false;
        };
        // Whole on one line.
        const std::string line =
            before + wrapped(begin + br + body[0] + br + body[1] + br + body[2] + br + end + (br == " " ? "" : br)) + after;
        const std::string out = redact_log_tail(line);
        EXPECT_FALSE(shows_body(out)) << line << "\n-> " << out;
        EXPECT_TRUE(out.starts_with(before) && out.ends_with(after)) << line << "\n-> " << out;
        EXPECT_EQ(redact_log_tail(out), out) << line;
        // Cut after its second part; the rest on the lines below.
        const std::string cut = before + wrapped(begin + br + body[0] + br + body[1]) + "\n" + body[2] + "\n" + end +
                                "\n" + next + "\n";
        const std::string cut_out = redact_log_tail(cut);
        EXPECT_FALSE(shows_body(cut_out)) << cut << "\n-> " << cut_out;
        EXPECT_TRUE(cut_out.starts_with(before) && cut_out.ends_with("\n" + next + "\n")) << cut << "\n-> " << cut_out;
        EXPECT_EQ(redact_log_tail(cut_out), cut_out) << cut;
      }
}

// A private key whose END is cut short, right before the next key or a word
// apart: each key is masked, the next one's BEGIN seen as its own.
TEST(RedactLogTail, PrivateKeyWhoseEndIsCutShort) {
  const std::string first = "MIIEvQIBADANBgkqhkiG9w0B", second = "MIIEowIBAAKCAQEA0Z3VS5JJ";
  for (const std::string cut : {"-----END PRIVATE ", "-----END PRIVATE", "-----END ", "-----END", "-----END PRIVATE KEY"})
    for (const std::string gap : {"", " ", " b "}) {
      const std::string line = "a -----BEGIN PRIVATE KEY----- " + first + " " + cut + gap +
                               "-----BEGIN PRIVATE KEY----- " + second + " -----END PRIVATE KEY----- c";
      const std::string out = redact_log_tail(line);
      EXPECT_EQ(out.find(first.substr(0, 8)), std::string::npos) << line << "\n-> " << out;
      EXPECT_EQ(out.find(second.substr(0, 8)), std::string::npos) << line << "\n-> " << out;
      EXPECT_TRUE(out.starts_with("a [redacted]") && out.ends_with(" c")) << line << "\n-> " << out;
      EXPECT_EQ(redact_log_tail(out), out) << line;
    }
}

// A name that ends a masked value still masks its own: whatever masked the
// text up to the name (a quoted value, a group, an element's content, a
// private key whose END is whole or cut short, on this line or begun on the
// line above), a pair whose name stands at its end loses its value.
TEST(RedactLogTail, NameEndingAMaskedValueMasksItsOwn) {
  // @: where the name stands.
  const std::vector<std::string> masked = {
      "token=\"a b\",@",
      "token=(a b)@",
      "<password>a b</password>@",
      "-----BEGIN PRIVATE KEY----- MIIEvQ -----END PRIVATE KEY-----@",
      "pem='-----BEGIN EC PRIVATE KEY-----\\nMHcC\\n-----END EC PRIVATE @ KEY-----\\n'",
      "-----BEGIN RSA PRIVATE KEY----- MIIEow -----END RSA @",
      "-----BEGIN RSA PRIVATE KEY----- MIIEow -----END @",
      "-----BEGIN PRIVATE KEY-----\nMIIEvQ\n-----END @",
  };
  const std::vector<std::string> names = {"PASSWORD", "SESSION", "DB_PASSWORD", "password", "api_key", "Token"};
  const std::vector<std::string> separators = {"=", ": ", " = ", ":="};
  const std::string value = "Qw8rTy2uIoZx7Vb";
  const std::string after = " status=ok";
  for (const auto& m : masked)
    for (const auto& name : names)
      for (const auto& sep : separators) {
        std::string line = m;
        line.replace(line.find('@'), 1, name + sep + value);
        line += after;
        const std::string out = redact_log_tail(line);
        EXPECT_EQ(out.find(value.substr(0, 8)), std::string::npos) << line << "\n-> " << out;
        EXPECT_TRUE(out.ends_with(after)) << line << "\n-> " << out;
        EXPECT_EQ(redact_log_tail(out), out) << line;
      }
}

// The work of a line grows with its length, not its square: lines of many
// pairs and separators, twice as long, take at most a little over twice the
// work.
TEST(RedactLogTail, WorkIsLinearInTheLine) {
  const std::vector<std::string> units = {
      "code=", "a=", "session:", "password=", "=:", "(\"k\",", "'secret':", "<token>", "a>", "%3D", "\\\"",
      "sig=Ab1=", "x=-----BEGIN", "&token=x", "eyJ.", "a@b", "://a:b@",
      // Names in subscripts and after prefixes, spaced separators, quotes
      // that open and close, keys on one line closed and not.
      "p[\"token\"] = ", "$env:", "'secret' =>'a ", "{:token=>\"", "token=\"", "\\n-----END", "'\"(",
      "-----BEGIN PRIVATE KEY-----\\nMIIE\\n-----END PRIVATE KEY-----\\n",
      "-----BEGIN PRIVATE KEY----- ",
      // Records, table cells, curly quotes, names as words, tools' options
      // and log-ins.
      "{'name': 'password', 'value': ", "{\"value\":", "Cookie(name='a', domain='b', value=", "| token ",
      "\u2502token\u2502", "\u201Ctoken\u201D: \u2018", "API key ", "passwords: ", "TRUE\t/\tTRUE\t0\t",
      "+ curl -u ", "mysql -p", "'-p", "AUTH ", "AUTH PLAIN ", "A1 LOGIN ", "b'334 UGFzc3dvcmQ6 ",
      // Lines of a private key's block, closed and not.
      "-----BEGIN PRIVATE KEY-----\nMIIEowIBAAKCAQEA0Z3VS5JJcds3xfnBZ3VS5JJcds3\n-----END PRIVATE KEY----- x\n",
      "MIIEowIBAAKCAQEA0Z3VS5JJcds3xfnBZ3VS5JJcds3\n-----END PRIVATE KEY-----\n",
  };
  const auto work_of = [](const std::string& line) {
    const std::size_t start = redaction_work();
    redact_log_tail(line);
    return redaction_work() - start;
  };
  for (const auto& unit : units) {
    std::string line;
    for (std::size_t i = 0; i < 2000 / unit.size(); ++i) line += unit;
    const std::size_t once = work_of(line);
    const std::size_t twice = work_of(line + line);
    EXPECT_LE(twice, once * 5 / 2) << unit << ": " << once << " then " << twice;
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
    EXPECT_EQ(split_log_lines(c.in), c.lines) << ::testing::PrintToString(c.in);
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
