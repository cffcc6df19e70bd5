// Masking of secrets in backend log lines before they leave the shell, and
// the line splitting that goes with it.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace sidecar {

// Names that mark a secret. A key or word is such a name when one of these
// (letters and digits only, lower-cased) ends where a part of it ends: parts
// end at "_", "-", ".", and other punctuation, between letters and digits and
// where lower case turns to upper ("DB_PASSWORD", "openaiApiKey", "sessionId",
// "refresh_token", "PGPASSWORD"). A word that only begins with one is another
// word ("tokenizer", "tokens", "cookies").
inline constexpr std::array<std::string_view, 20> kSecretNames = {
    "authorization", "bearer",      "x-api-key",  "apikey",     "api_key", "api-key",   "password",
    "passwd",        "secret",      "token",      "cookie",     "set-cookie", "passphrase",
    "credential",    "credentials", "private_key", "access_key", "session_id", "sessid",  "signature",
};

// Names whose value is a secret only when it reads as generated (see
// looks_generated), in whichever form the pair is written: a session cookie,
// a signed address's signature, an OAuth authorization code. Ordinary values
// stay ("exit code=1", "session=3 started").
inline constexpr std::array<std::string_view, 3> kGeneratedOnlyNames = {"session", "sig", "code"};

// Short names that mark a secret only as a whole word of a key: words end at
// every character but letters and digits, between letters and digits, and
// where lower case turns to upper ("dbPass" is "db" "pass"; "passed" is not).
inline constexpr std::array<std::string_view, 5> kSecretWords = {"pass", "pwd", "auth", "sid", "jwt"};

// The last word of a key of several words that names a key of something
// ("client_key", "AccountKey"); alone ("key") it names nothing secret.
inline constexpr std::string_view kKeyWord = "key";

// An Authorization value that is one of these schemes is followed by the
// credentials, the next word.
inline constexpr std::array<std::string_view, 6> kAuthSchemes = {"basic",     "bearer", "digest",
                                                                 "negotiate", "ntlm",   "token"};

// Attributes of a Set-Cookie header, which are not secrets; every other
// "name=value" after a cookie header has its value masked.
inline constexpr std::array<std::string_view, 9> kCookieAttributes = {
    "path", "domain", "expires", "max-age", "samesite", "secure", "httponly", "partitioned", "priority",
};

// Names written as words or in the plural, which are ordinary words in
// prose ("API key not set", "passwords do not match"): such a name masks a
// value after a separator, or a next word that reads as a value
// (looks_like_value). Plurals of names whose letters end in one of these
// ("passwords", "API_KEYS", "client_secrets"); "tokens" and "cookies" count
// things here and are no names.
inline constexpr std::array<std::string_view, 5> kPluralNameEnds = {"password", "passwd", "secret", "passphrase",
                                                                    "key"};
// Two words, the first of these and then "key", "keys" or "tokens" ("API
// key", "access tokens").
inline constexpr std::array<std::string_view, 8> kNameFirstWords = {"api",     "access",     "secret", "private",
                                                                    "client",  "encryption", "signing", "master"};
inline constexpr std::array<std::string_view, 3> kNameSecondWords = {"key", "keys", "tokens"};

// Members of a record that make it a cookie's: such a record's "value"
// member is a secret, and so is that of a record whose "name" (or "key")
// member is a secret's name ({"name": "DB_PASSWORD", "value": "..."}).
inline constexpr std::array<std::string_view, 6> kCookieRecordMembers = {"domain",   "expires", "expiry",
                                                                         "httponly", "samesite", "secure"};
inline constexpr std::array<std::string_view, 2> kRecordNameMembers = {"name", "key"};
inline constexpr std::string_view kRecordValueMember = "value";

// Command-line tools whose options take a password, as a shell trace or an
// argument list shows them: the option's value (the next word, or the rest
// of the word: "-pPASS", "--user=ana:PASS") is masked as a whole. A tool
// with a subcommand takes them only after it ("docker login -p", not
// "docker run -p 8080:80").
struct PasswordOptions {
  std::string_view tool;
  std::string_view subcommand;
  std::array<std::string_view, 4> options;
};
inline constexpr std::array<PasswordOptions, 31> kPasswordOptions = {{
    // HTTP clients: user:password.
    {"curl", "", {"-u", "--user", "-U", "--proxy-user"}},
    {"http", "", {"-a"}},
    {"https", "", {"-a"}},
    {"xh", "", {"-a"}},
    {"xhs", "", {"-a"}},
    // user,password.
    {"lftp", "", {"-u"}},
    // Database clients.
    {"mysql", "", {"-p"}},
    {"mysqldump", "", {"-p"}},
    {"mysqladmin", "", {"-p"}},
    {"mysqlimport", "", {"-p"}},
    {"mysqlshow", "", {"-p"}},
    {"mysqlcheck", "", {"-p"}},
    {"mariadb", "", {"-p"}},
    {"mariadb-dump", "", {"-p"}},
    {"mongo", "", {"-p"}},
    {"mongosh", "", {"-p"}},
    {"mongodump", "", {"-p"}},
    {"mongorestore", "", {"-p"}},
    {"mongoexport", "", {"-p"}},
    {"mongoimport", "", {"-p"}},
    // Registry clients.
    {"docker", "login", {"-p"}},
    {"podman", "login", {"-p"}},
    {"nerdctl", "login", {"-p"}},
    {"buildah", "login", {"-p"}},
    {"skopeo", "login", {"-p"}},
    {"helm", "login", {"-p"}},
    {"oras", "login", {"-p"}},
    // Key-value store clients.
    {"redis-cli", "", {"-a"}},
    {"valkey-cli", "", {"-a"}},
    {"keydb-cli", "", {"-a"}},
    {"sshpass", "", {"-p"}},
}};

// Mechanisms of a mail or IMAP log-in ("AUTH PLAIN <response>"); the word
// after one is the credentials, the line after a server's prompt for the
// password ("334 UGFzc3dvcmQ6") too.
inline constexpr std::array<std::string_view, 12> kLoginMechanisms = {
    "plain",   "login",      "xoauth2",  "oauthbearer", "cram-md5",      "digest-md5",
    "ntlm",    "gssapi",     "external", "scram-sha-1", "scram-sha-256", "apop",
};
inline constexpr std::string_view kPasswordPrompt = "UGFzc3dvcmQ6";  // Base64 of "Password:"

struct TokenPrefix {
  std::string_view prefix;
  std::string_view marks;
  // Compared as written; otherwise with the lower-cased word's start.
  bool exact_case = false;
};

// Published prefixes of outside services' credentials, tried in this order.
inline constexpr std::array<TokenPrefix, 51> kTokenPrefixes = {{
    {"sk-", "secret API keys of AI and payment services (OpenAI sk-, sk-proj-; Anthropic sk-ant-)"},
    {"pk_", "publishable keys of payment services (Stripe: pk_live_..., pk_test_...)"},
    {"cfut_", "API tokens of a further hosting service (Cloudflare user API tokens)"},
    {"sg.", "an e-mail delivery service's API keys (SendGrid: SG....)"},
    {"ghp_", "a source-hosting service's personal access tokens (GitHub)"},
    {"gho_", "the same service's OAuth access tokens (GitHub)"},
    {"xoxb-", "a chat service's bot tokens (Slack)"},
    {"eyj", "JSON Web Tokens: Base64url of a header that starts with '{\"'"},
    // Cloud providers.
    {"AKIA", "AWS long-term access key IDs", true},
    {"ASIA", "AWS temporary (STS) access key IDs", true},
    {"AIza", "Google Cloud and Firebase API keys", true},
    {"ya29.", "Google OAuth 2.0 access tokens"},
    {"1//0", "Google OAuth 2.0 refresh tokens"},
    {"dop_v1_", "DigitalOcean personal access tokens"},
    {"doo_v1_", "DigitalOcean OAuth access tokens"},
    {"dor_v1_", "DigitalOcean OAuth refresh tokens"},
    {"cfat_", "Cloudflare account API tokens"},
    {"hrku-", "Heroku API keys"},
    // Payment services.
    {"sk_live_", "Stripe live-mode secret keys"},
    {"sk_test_", "Stripe test-mode secret keys"},
    {"rk_live_", "Stripe live-mode restricted keys"},
    {"rk_test_", "Stripe test-mode restricted keys"},
    {"whsec_", "Stripe webhook signing secrets"},
    {"sq0atp-", "Square access tokens"},
    {"sq0csp-", "Square application secrets"},
    {"access_token$production$", "PayPal Braintree production access tokens"},
    // Source-hosting services.
    {"github_pat_", "GitHub fine-grained personal access tokens"},
    {"ghu_", "GitHub user access tokens of GitHub Apps"},
    {"ghs_", "GitHub installation access tokens of GitHub Apps"},
    {"ghr_", "GitHub refresh tokens"},
    {"glpat-", "GitLab personal, project and group access tokens"},
    {"gldt-", "GitLab deploy tokens"},
    {"glrt-", "GitLab runner authentication tokens"},
    {"gloas-", "GitLab OAuth application secrets"},
    {"ATBB", "Bitbucket app passwords", true},
    {"ATATT", "Atlassian API tokens", true},
    // Chat services.
    {"xoxp-", "Slack user tokens"},
    {"xoxa-", "Slack workspace access tokens"},
    {"xoxr-", "Slack refresh tokens"},
    {"xoxe.", "Slack rotating tokens (xoxe.xoxp-..., xoxe.xoxb-...)"},
    {"xapp-", "Slack app-level tokens"},
    // Package registries.
    {"npm_", "npm access tokens"},
    {"pypi-", "PyPI API tokens"},
    {"rubygems_", "RubyGems API keys"},
    {"dckr_pat_", "Docker Hub personal access tokens"},
    // Shops.
    {"shpat_", "Shopify admin API access tokens"},
    {"shpca_", "Shopify custom app access tokens"},
    {"shppa_", "Shopify private app access tokens"},
    {"shpss_", "Shopify shared secrets"},
    // Model hubs.
    {"hf_", "Hugging Face user access tokens"},
    {"r8_", "Replicate API tokens"},
}};

// The product's own API keys: "cv-" followed by at least one more hyphenated part.
inline constexpr std::string_view kProductKeyPrefix = "cv-";

// Mail delivery API keys (Mailgun): this prefix and 32 letters and digits.
inline constexpr std::string_view kMailKeyPrefix = "key-";
inline constexpr std::size_t kMailKeyLength = 32;

// Addresses whose path is the credential: what follows the marker (matched
// in any case) is masked when it has the path's shape.
enum class PathShape {
  Segments,      // "<kind>/<more>": a chat service's webhook (Slack)
  IdAndToken,    // "<digits>/<token>": a chat service's webhook (Discord)
  BotToken,      // "<digits>:<token>": a chat bot's token (Telegram)
};
struct PathSecret {
  std::string_view marker;
  PathShape shape;
};
inline constexpr std::array<PathSecret, 3> kPathSecrets = {{
    {"hooks.slack.com/", PathShape::Segments},
    {"/api/webhooks/", PathShape::IdAndToken},
    {"/bot", PathShape::BotToken},
}};

// Lines of a text: each ends at "\n", one "\r" before it (or at the very end
// of the text) is dropped, and a final "\n" does not start an empty line.
std::vector<std::string_view> split_log_lines(std::string_view text);

// The text with passwords, keys, tokens, cookies and e-mail addresses masked
// as "[redacted]", line by line. A final "\n" is kept. A secret's value that
// opens a quote (also an escaped one, '\"'), a group ("(", "[", "{"), a PEM
// block or an XML element ("<password>...") is masked word by word up to its
// close. Lines are judged with their percent-escapes decoded
// ("api_key%3D..."). A private key is masked as one from its
// "-----BEGIN ...PRIVATE KEY-----" to the end of its "-----END ...-----",
// whatever stands between on its line (escaped line breaks, blanks); with no
// END on that line, to the line's end and on across lines, every line
// masked, up to the END (or to the end of the text). Base64 lines just above
// a private key's END whose BEGIN opened no block (it lies before the text,
// or in a quoted value that closes on its line) go with the END when one of
// them is a full body line. A mail client's credentials on the line after
// the server's prompt for the password ("334 UGFzc3dvcmQ6") are masked too.
// Time is linear in the length of the text.
std::string redact_log_tail(std::string_view text);

// One line (no "\n" inside) with its secrets masked.
std::string redact_line(std::string_view line);

// True unless `c` is an ASCII letter or digit, '_' or '-'.
bool is_not_name_char(char32_t c);

// `text` without leading and trailing non-name characters, ASCII lower-cased.
std::string trim_to_name_chars(std::string_view text);

std::size_t count_char(std::string_view text, char c);

// Whether a key or word names a secret (kSecretNames, kSecretWords).
bool is_secret_name(std::string_view key);

// Whether a key or word is a name written in the plural ("passwords",
// "API_KEYS"; kPluralNameEnds).
bool is_plural_secret_name(std::string_view key);

// Whether a word after a name that is also an ordinary word reads as its
// value rather than prose: a generated look, or at least 8 bytes with a
// digit, a sign or a capital past the first letter ("Tr0ub4dor&3"; not
// "rejected", "stored").
bool looks_like_value(std::string_view word);

// Whether a word is a command-line option's name ("-p", "--api-key,"):
// after a name alone, such a word is another name of a list, not its value.
bool is_option_word(std::string_view word);

// Whether a value reads as generated rather than written: at least 8 bytes of
// letters, digits and "+/=_.~-", a letter among them, and either at least
// three turns from lower to upper case or between letters and digits
// ("ZjE2YTk3YjUt", "9f86d081884c") or, from 12 bytes, Base64's "+" or "="
// padding. "1", "404", "US", "finished", "ERR_TIMEOUT2" are not.
bool looks_generated(std::string_view value);

// Whether a word (already stripped of quotes and brackets, at least 8 bytes)
// looks like an e-mail address, one of our keys, a service token, a mail API
// key, a JWT or an address that carries a password
// ("scheme://user:password@host").
bool has_secret_shape(std::string_view candidate);

// Bytes examined by the redaction's scans on this thread so far: a measure
// of its work that tests compare across line lengths.
std::size_t redaction_work();

// Byte length of the Unicode whitespace character starting at `pos`, or 0.
std::size_t whitespace_len(std::string_view text, std::size_t pos);

}  // namespace sidecar
