/*
 * Decides where an address goes by comparing text, without a URL library. classify refuses control
 * characters first, then looks for the address's origin among the configured ones, and falls back
 * on the scheme for web and mail links. An empty result from origin_of means the address can be
 * neither an application page nor a web link, so callers have to treat it as a refusal.
 */
#include "bridge/navigation.h"

#include <algorithm>
#include <cctype>

namespace bridge {

namespace {

std::string lower(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

// "scheme://authority" of `url` in lower case, or empty when it has no
// authority, carries user information or holds characters no origin has.
std::string origin_of(std::string_view url) {
  auto colon = url.find(':');
  if (colon == std::string_view::npos || colon == 0) return {};
  std::string_view scheme = url.substr(0, colon);
  if (!std::all_of(scheme.begin(), scheme.end(), [](unsigned char c) {
        return std::isalnum(c) || c == '+' || c == '-' || c == '.';
      }))
    return {};
  if (url.substr(colon + 1, 2) != "//") return {};
  std::string_view rest = url.substr(colon + 3);
  // Browsers read a backslash as a slash in http addresses, so it ends the authority here too.
  std::string_view authority = rest.substr(0, rest.find_first_of("/?#\\"));
  if (authority.empty()) return {};
  if (!std::all_of(authority.begin(), authority.end(), [](unsigned char c) {
        return std::isalnum(c) || c == '.' || c == '-' || c == ':' || c == '[' || c == ']';
      }))
    return {};
  return lower(scheme) + "://" + lower(authority);
}

std::string scheme_of(std::string_view url) {
  auto colon = url.find(':');
  return colon == std::string_view::npos ? std::string() : lower(url.substr(0, colon));
}

}  // namespace

bool is_app_page(std::string_view url, const Origins& origins) {
  const std::string origin = origin_of(url);
  if (origin.empty()) return false;
  return std::any_of(origins.begin(), origins.end(), [&](const std::string& o) { return lower(o) == origin; });
}

bool holds_control(std::string_view url) {
  for (std::size_t i = 0; i < url.size(); ++i) {
    const auto c = static_cast<unsigned char>(url[i]);
    if (c < 0x20 || c == 0x7F) return true;
    // U+0080..U+009F in UTF-8.
    if (c == 0xC2 && i + 1 < url.size()) {
      const auto next = static_cast<unsigned char>(url[i + 1]);
      if (next >= 0x80 && next <= 0x9F) return true;
    }
  }
  return false;
}

Destination classify(std::string_view url, const Origins& origins) {
  if (holds_control(url)) return Destination::Refused;
  if (is_app_page(url, origins)) return Destination::App;
  const std::string scheme = scheme_of(url);
  if ((scheme == "http" || scheme == "https") && !origin_of(url).empty()) return Destination::Browser;
  // The prefix alone is 7 characters, so a mail link with nothing after it is refused.
  if (scheme == "mailto" && url.size() > 7) return Destination::Browser;
  return Destination::Refused;
}

std::vector<std::string> page_patterns(const Origins& origins) {
  std::vector<std::string> out;
  for (const auto& o : origins) out.push_back(o + "/*");
  return out;
}

}  // namespace bridge
