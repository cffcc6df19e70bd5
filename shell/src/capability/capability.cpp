/*
 * Decides whether a command may run, from the window and page it comes from and from a fixed table
 * of modules. The table feeds two views: the capability's set of allowed plugin commands and the
 * catalogue of known ones, which lets check tell a command that is forbidden from one that does
 * not exist. check tests the window and page first, through context_allowed and curl's URL parser,
 * and looks at the command's name after that. The shared tables are built on first use and stay
 * constant afterwards.
 */
#include "capability/capability.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <memory>

#include "build_config.h"
#include "capability/glob.h"

namespace capability {

namespace {

using Commands = std::vector<std::string_view>;

// The views point at string literals in the table below, which live as long as the program. A name
// moved from other to allowed becomes callable by every page the capability accepts.
struct Module {
  std::string_view name;
  Commands allowed;
  Commands other;  // commands the module has that the capability does not allow
};

// Core modules first, then the plugins.
const std::vector<Module>& modules() {
  static const std::vector<Module> m = {
      {"app",
       {"bundle_type", "identifier", "name", "register_listener", "remove_listener", "shell_version", "version"},
       {"app_show", "app_hide", "default_window_icon", "set_app_theme", "set_dock_visibility",
        "fetch_data_store_identifiers", "remove_data_store"}},
      {"event", {"emit", "emit_to", "listen", "unlisten"}, {}},
      {"image", {"from_bytes", "from_path", "new", "rgba", "size"}, {}},
      {"menu",
       {"append", "create_default", "get", "insert", "is_checked", "is_enabled", "items", "new", "popup", "prepend",
        "remove", "remove_at", "set_accelerator", "set_as_app_menu", "set_as_help_menu_for_nsapp",
        "set_as_window_menu", "set_as_windows_menu_for_nsapp", "set_checked", "set_enabled", "set_icon", "set_text",
        "text"},
       {}},
      {"path",
       {"basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve", "resolve_directory"},
       {}},
      {"resources", {"close"}, {}},
      {"tray",
       {"get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template", "set_menu",
        "set_show_menu_on_left_click", "set_temp_dir_path", "set_title", "set_tooltip", "set_visible"},
       {}},
      {"webview",
       {"get_all_webviews", "internal_toggle_devtools", "webview_position", "webview_size"},
       {"create_webview", "create_webview_window", "webview_close", "webview_show", "webview_hide",
        "set_webview_size", "set_webview_position", "set_webview_focus", "set_webview_zoom",
        "set_webview_background_color", "reparent", "print", "clear_all_browsing_data"}},
      {"window",
       {"available_monitors", "current_monitor", "cursor_position", "get_all_windows", "inner_position",
        "inner_size", "internal_toggle_maximize", "is_always_on_top", "is_closable", "is_decorated", "is_enabled",
        "is_focused", "is_fullscreen", "is_maximizable", "is_maximized", "is_minimizable", "is_minimized",
        "is_resizable", "is_visible", "monitor_from_point", "outer_position", "outer_size", "primary_monitor",
        "scale_factor", "theme", "title"},
       {"create", "center", "close", "destroy", "hide", "maximize", "minimize", "request_user_attention",
        "set_always_on_bottom", "set_always_on_top", "set_background_color", "set_closable", "set_content_protected",
        "set_cursor_grab", "set_cursor_icon", "set_cursor_position", "set_cursor_visible", "set_decorations",
        "set_effects", "set_enabled", "set_focus", "set_fullscreen", "set_icon", "set_ignore_cursor_events",
        "set_max_size", "set_maximizable", "set_min_size", "set_minimizable", "set_position", "set_resizable",
        "set_shadow", "set_size", "set_skip_taskbar", "set_theme", "set_title", "set_visible_on_all_workspaces",
        "show", "start_dragging", "start_resize_dragging", "toggle_maximize", "unmaximize", "unminimize"}},
      {"autostart", {"disable", "enable", "is_enabled"}, {}},
      {"dialog", {"message", "open", "save"}, {}},
      {"notification",
       {"batch", "cancel", "check_permissions", "create_channel", "delete_channel", "get_active", "get_pending",
        "is_permission_granted", "list_channels", "notify", "permission_state", "register_action_types",
        "register_listener", "remove_active", "request_permission", "show"},
       {}},
      {"opener", {"open_path", "open_url", "reveal_item_in_dir"}, {}},
      {"updater", {"check", "download", "download_and_install", "install"}, {}},
      {"shell", {}, {"execute", "spawn", "kill", "stdin_write", "open"}},
  };
  return m;
}

std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

// The parts of a page address that decide access; query and fragment are left out. A port of -1
// means the address names none, as in UrlPattern.
struct ParsedUrl {
  std::string scheme, host, path;
  int port = -1;
};

std::optional<ParsedUrl> parse_url(std::string_view url) {
  // The deleter frees the handle on each of the early returns below.
  std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> h(curl_url(), curl_url_cleanup);
  if (!h || url.empty()) return std::nullopt;
  // Without this flag curl rejects schemes it cannot transfer, such as webui, and the embedded
  // pages could call nothing. The copy supplies the terminating NUL that a string_view lacks.
  if (curl_url_set(h.get(), CURLUPART_URL, std::string(url).c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK)
    return std::nullopt;
  auto part = [&](CURLUPart which) -> std::optional<std::string> {
    char* value = nullptr;
    // curl allocates the text of each part, so it is copied into a string and released with
    // curl_free. A part the address lacks comes back as an error and reads as none.
    if (curl_url_get(h.get(), which, &value, 0) != CURLUE_OK || !value) return std::nullopt;
    std::string s(value);
    curl_free(value);
    return s;
  };
  ParsedUrl out;
  auto scheme = part(CURLUPART_SCHEME);
  auto host = part(CURLUPART_HOST);
  if (!scheme || !host) return std::nullopt;
  out.scheme = lower(*scheme);
  out.host = lower(*host);
  out.path = part(CURLUPART_PATH).value_or("/");
  if (auto port = part(CURLUPART_PORT)) out.port = std::stoi(*port);
  return out;
}

// Scheme and host were lowered by parse_url, so a pattern has to hold them in lower case to match
// at all.
bool matches(const UrlPattern& p, const ParsedUrl& u) {
  return u.scheme == p.scheme && u.host == p.host && u.port == p.port && glob_match(p.path_glob, u.path);
}

std::string not_allowed(const std::string& command) { return "Command " + command + " not allowed by ACL"; }

}  // namespace

const std::map<std::string, std::set<std::string>>& module_catalogue() {
  static const auto catalogue = [] {
    std::map<std::string, std::set<std::string>> c;
    for (const Module& m : modules()) {
      // Indexing creates the entry even for a module with nothing allowed. That is why shell is in
      // the catalogue and its commands are reported as not allowed, not as an unknown plugin.
      auto& commands = c[std::string(m.name)];
      commands.insert(m.allowed.begin(), m.allowed.end());
      commands.insert(m.other.begin(), m.other.end());
    }
    return c;
  }();
  return catalogue;
}

const std::set<std::string>& shell_commands() {
  static const std::set<std::string> names = {
      "get_backend_port", "get_api_key",   "get_device_id", "get_backend_failure_diagnostics",
      "retry_backend_spawn", "restart_app", "exit_app",      "open_folder",
      "purge_local_data"};
  return names;
}

Capability make_capability(bool dev_server) {
  Capability c;
  c.identifier = "main-capability";
  c.windows = {"main"};
  c.local_pages = true;
  // The parts are written out by hand beside the text, and matches reads the parts, so a change of
  // address or port has to be made in both.
  if (dev_server) c.remote_pages = {{"http://localhost:1420/*", "http", "localhost", 1420, "/*"}};
  // Keys take the exact form a request uses, such as plugin:dialog|open, so check can look up the
  // whole command without splitting it.
  for (const Module& m : modules())
    for (std::string_view command : m.allowed)
      c.allowed.insert("plugin:" + std::string(m.name) + "|" + std::string(command));
  c.opener_scope = {"mailto:*", "tel:*", "http://*", "https://*"};
  return c;
}

const Capability& main_capability() {
  static const Capability cap = make_capability(build_config::kDevServer);
  return cap;
}

bool context_allowed(const Capability& cap, std::string_view window_label, std::string_view page_url) {
  // Labels are compared with case: main passes, Main and main2 do not. An empty window list lets
  // nobody in.
  if (std::none_of(cap.windows.begin(), cap.windows.end(),
                   [&](const std::string& w) { return glob_match(w, window_label); }))
    return false;
  const auto url = parse_url(page_url);
  if (!url) return false;
  if (cap.local_pages && url->scheme == "webui" && url->host == "localhost" && url->port == -1) return true;
  return std::any_of(cap.remote_pages.begin(), cap.remote_pages.end(),
                     [&](const UrlPattern& p) { return matches(p, *url); });
}

// The order of the tests sets which rejection a caller sees. A page or window outside the
// capability gets the ACL text for any command, even one that does not exist; inside it, an
// unknown module is reported first, then an unknown command, then a known one that is not allowed.
std::optional<std::string> check(const Capability& cap, const Request& req) {
  const std::string cmd(req.command);
  if (!context_allowed(cap, req.window_label, req.page_url)) return not_allowed(cmd);
  // Any name without the prefix passes here, including one that shell_commands does not list, so
  // nullopt does not prove that the command exists.
  if (cmd.rfind("plugin:", 0) != 0) return std::nullopt;  // the shell's dispatcher answers these

  const std::size_t bar = cmd.find('|');
  // The prefix is 7 characters long: in plugin:window|close the bar is at 13, so 6 characters from
  // 7 give window. Without a bar the whole rest counts as the module.
  const std::string module = cmd.substr(7, bar == std::string::npos ? std::string::npos : bar - 7);
  const auto& catalogue = module_catalogue();
  auto it = catalogue.find(module);
  if (it == catalogue.end()) return "plugin " + module + " not found";
  // plugin:window has a known module but no bar, so it ends here as a command that was not found.
  if (bar == std::string::npos || !it->second.contains(cmd.substr(bar + 1))) return "Command " + cmd + " not found";
  if (!cap.allowed.contains(cmd)) return not_allowed(cmd);
  return std::nullopt;
}

std::optional<std::string> check(const Request& req) { return check(main_capability(), req); }

bool opener_url_allowed(std::string_view url) {
  const auto& scope = main_capability().opener_scope;
  return std::any_of(scope.begin(), scope.end(),
                     [&](const std::string& p) { return glob_match(p, url, Case::Fold); });
}

}  // namespace capability
