// Masking of secrets in backend log lines before they leave the shell, and
// the line splitting that goes with it.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace sidecar {

// Words that mark a secret: "name=value" has its value masked, and a bare
// name masks the next word of the same line. Compared after
// trim_to_name_chars.
inline constexpr std::array<std::string_view, 13> kSecretNames = {
    "authorization", "bearer", "x-api-key", "apikey", "api_key",    "api-key",    "password",
    "passwd",        "secret", "token",     "cookie", "set-cookie", "passphrase",
};

struct TokenPrefix {
  std::string_view prefix;  // lower case; compared with the lower-cased word's start
  std::string_view marks;
};

// Published prefixes of outside services' credentials, tried in this order.
inline constexpr std::array<TokenPrefix, 8> kTokenPrefixes = {{
    {"sk-", "secret API keys of AI and payment services (OpenAI, Anthropic: sk-...)"},
    {"pk_", "publishable keys of payment services (Stripe: pk_live_..., pk_test_...)"},
    {"cfut_", "API tokens of a further hosting service (Cloudflare user API tokens)"},
    {"sg.", "an e-mail delivery service's API keys (SendGrid: SG....)"},
    {"ghp_", "a source-hosting service's personal access tokens (GitHub)"},
    {"gho_", "the same service's OAuth access tokens (GitHub)"},
    {"xoxb-", "a chat service's bot tokens (Slack)"},
    {"eyj", "JSON Web Tokens: Base64url of a header that starts with '{\"'"},
}};

// The product's own API keys: "cv-" followed by at least one more hyphenated part.
inline constexpr std::string_view kProductKeyPrefix = "cv-";

// Lines of a text: each ends at "\n", one "\r" before it (or at the very end
// of the text) is dropped, and a final "\n" does not start an empty line.
std::vector<std::string_view> split_log_lines(std::string_view text);

// The text with passwords, keys, tokens, cookies and e-mail addresses masked
// as "[redacted]", line by line. A final "\n" is kept.
std::string redact_log_tail(std::string_view text);

// One line (no "\n" inside) with its secrets masked.
std::string redact_line(std::string_view line);

// True unless `c` is an ASCII letter or digit, '_' or '-'.
bool is_not_name_char(char32_t c);

// `text` without leading and trailing non-name characters, ASCII lower-cased.
std::string trim_to_name_chars(std::string_view text);

std::size_t count_char(std::string_view text, char c);

// Whether a word (already stripped of quotes and brackets, at least 8 bytes)
// looks like an e-mail address, one of our keys, a service token or a JWT.
bool has_secret_shape(std::string_view candidate);

// Byte length of the Unicode whitespace character starting at `pos`, or 0.
std::size_t whitespace_len(std::string_view text, std::size_t pos);

}  // namespace sidecar
