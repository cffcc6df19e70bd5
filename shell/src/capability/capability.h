// The one capability: which window and pages may run which framework and
// plugin commands, and the opener's URL scope.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace capability {

// A page URL pattern: scheme, host and port must match exactly; the path is a
// glob.
struct UrlPattern {
  std::string text;  // as written: "http://localhost:1420/*"
  std::string scheme;
  std::string host;
  int port = -1;  // -1: the scheme's default
  std::string path_glob;
};

struct Capability {
  std::string identifier;
  std::vector<std::string> windows;       // window label globs
  bool local_pages = true;                // pages served from the embedded files
  std::vector<UrlPattern> remote_pages;   // other pages that may call
  std::set<std::string> allowed;          // "plugin:<module>|<command>"
  std::vector<std::string> opener_scope;  // URL globs for opener open_url
};

// The capability; only a build that loads the front end from the
// development server lets that server's pages call.
Capability make_capability(bool dev_server);

// The compiled-in capability.
const Capability& main_capability();

// Every command each module has, allowed or not (the framework's catalogue).
const std::map<std::string, std::set<std::string>>& module_catalogue();

// The shell's own commands (no capability entry needed).
const std::set<std::string>& shell_commands();

// The origin the embedded pages are served from.
inline constexpr std::string_view kLocalOrigin = "webui://localhost";

// Whether `page_url` may call commands under `cap` from `window_label`.
bool context_allowed(const Capability& cap, std::string_view window_label, std::string_view page_url);

// What the check looks at in a request: where it comes from and what it asks.
struct Request {
  std::string_view window_label;
  std::string_view page_url;
  std::string_view command;  // "open_folder", "plugin:opener|open_url", ...
};

// nullopt when `req` may run, else the rejection text.
std::optional<std::string> check(const Capability& cap, const Request& req);
std::optional<std::string> check(const Request& req);

// Whether the opener may open `url` (its global URL scope).
bool opener_url_allowed(std::string_view url);

}  // namespace capability
