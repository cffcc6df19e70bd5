/*
 * Pins down the access rules from three sides: the size and make-up of the allowed set, a table of
 * single requests with their exact rejection texts, and the opener's URL scope. The request table
 * runs against a capability made with the development server switched on, so its results do not
 * depend on how the tests were built. A separate test makes the release form and checks that the
 * same server's pages are shut out there.
 */
#include "capability/capability.h"

#include <gtest/gtest.h>

#include "build_config.h"

namespace {

using capability::check;
using capability::Request;

const char* kPage = "webui://localhost/index.html";

// Under the capability of a build that loads the development server.
std::optional<std::string> run(const std::string& window, const std::string& page, const std::string& command) {
  // Made once and shared by all rows of the table. The request built below only views the three
  // strings, which outlive the call because the caller holds them.
  static const auto dev = capability::make_capability(true);
  return check(dev, {window, page, command});
}

// Fails when a command is added to or dropped from the allowed lists, so such a change has to be
// made here as well. The compiled-in capability serves in any build, since the development flag
// affects its pages and not its commands.
TEST(Capability, AllowsExactlyTheListedCommands) {
  const auto& cap = capability::main_capability();
  // The total is the sum of the per-module counts below. The set drops duplicates, so a name
  // listed twice in one module counts once.
  EXPECT_EQ(cap.allowed.size(), 117u);
  std::map<std::string, int> per_module;
  // Cuts the module out from between the 7-character prefix and the bar: in plugin:app|name the
  // bar is at 10, which leaves the 3 characters of app. A new map entry starts at zero before the
  // increment.
  for (const auto& cmd : cap.allowed) ++per_module[cmd.substr(7, cmd.find('|') - 7)];
  const std::map<std::string, int> expected = {
      {"app", 7},    {"event", 4},   {"image", 5},     {"menu", 22},      {"path", 8},
      {"resources", 1}, {"tray", 11}, {"webview", 4},  {"window", 26},    {"autostart", 3},
      {"dialog", 3}, {"notification", 16}, {"opener", 3}, {"updater", 4}};
  // Comparing whole maps also catches a module that should not be there: shell has no allowed
  // command and so must not appear.
  EXPECT_EQ(per_module, expected);
  // Every allowed command is one its module has.
  for (const auto& cmd : cap.allowed) {
    const auto bar = cmd.find('|');
    // at throws for a module missing from the catalogue, which fails the test as well.
    EXPECT_TRUE(capability::module_catalogue().at(cmd.substr(7, bar - 7)).contains(cmd.substr(bar + 1))) << cmd;
  }
}

TEST(Capability, ChecksCommandWindowAndPage) {
  // One request and its outcome; nullopt stands for permission, a string for the exact rejection
  // text.
  struct Case {
    std::string window, page, command;
    std::optional<std::string> result;
  };
  auto acl = [](const std::string& c) { return "Command " + c + " not allowed by ACL"; };
  const std::vector<Case> cases = {
      {"main", kPage, "plugin:autostart|is_enabled", std::nullopt},
      {"main", kPage, "plugin:updater|check", std::nullopt},
      {"main", kPage, "plugin:opener|open_url", std::nullopt},
      {"main", kPage, "plugin:event|listen", std::nullopt},
      {"main", kPage, "plugin:window|internal_toggle_maximize", std::nullopt},
      {"main", kPage, "plugin:window|set_title", acl("plugin:window|set_title")},
      {"main", kPage, "plugin:window|close", acl("plugin:window|close")},
      {"main", kPage, "plugin:window|start_dragging", acl("plugin:window|start_dragging")},
      {"main", kPage, "plugin:webview|set_webview_zoom", acl("plugin:webview|set_webview_zoom")},
      {"main", kPage, "plugin:app|default_window_icon", acl("plugin:app|default_window_icon")},
      {"main", kPage, "plugin:shell|execute", acl("plugin:shell|execute")},
      {"main", kPage, "plugin:shell|spawn", acl("plugin:shell|spawn")},
      {"main", kPage, "plugin:shell|open", acl("plugin:shell|open")},
      {"main", kPage, "plugin:fs|read_file", "plugin fs not found"},
      {"main", kPage, "plugin:window|teleport", "Command plugin:window|teleport not found"},
      {"main", kPage, "plugin:window", "Command plugin:window not found"},
      // The shell's own commands need no entry, but the same window and pages.
      {"main", kPage, "get_backend_port", std::nullopt},
      {"main", kPage, "exit_app", std::nullopt},
      {"main", "http://localhost:1420/", "get_backend_port", std::nullopt},
      {"main", kPage, "no_such_command", std::nullopt},  // the dispatcher rejects it
      {"other", kPage, "get_backend_port", acl("get_backend_port")},
      {"Main", kPage, "plugin:updater|check", acl("plugin:updater|check")},
      {"main2", kPage, "plugin:updater|check", acl("plugin:updater|check")},
      {"", kPage, "exit_app", acl("exit_app")},
      // Pages: the embedded origin and the development server, any path.
      {"main", "webui://localhost/", "plugin:autostart|enable", std::nullopt},
      {"main", "webui://localhost/settings/about?tab=1#x", "plugin:autostart|enable", std::nullopt},
      {"main", "http://localhost:1420/settings?x=1", "plugin:autostart|enable", std::nullopt},
      {"main", "http://LOCALHOST:1420/", "plugin:autostart|enable", std::nullopt},
      {"main", "https://evil.example/", "get_api_key", acl("get_api_key")},
      {"main", "https://evil.example/", "plugin:autostart|enable", acl("plugin:autostart|enable")},
      {"main", "http://localhost:1421/", "get_api_key", acl("get_api_key")},
      {"main", "http://localhost/", "get_api_key", acl("get_api_key")},
      {"main", "https://localhost:1420/", "get_api_key", acl("get_api_key")},
      {"main", "http://127.0.0.1:1420/", "get_api_key", acl("get_api_key")},
      {"main", "http://localhost.evil.example:1420/", "get_api_key", acl("get_api_key")},
      {"main", "http://evil.example/?u=http://localhost:1420/", "get_api_key", acl("get_api_key")},
      {"main", "webui://localhost.evil/", "get_api_key", acl("get_api_key")},
      {"main", "webui://localhost:8080/", "get_api_key", acl("get_api_key")},
      {"main", "file:///index.html", "get_api_key", acl("get_api_key")},
      {"main", "about:blank", "get_api_key", acl("get_api_key")},
      {"main", "", "get_api_key", acl("get_api_key")},
  };
  for (const Case& c : cases) {
    // The streamed request names the failing row, since all rows share this one line.
    EXPECT_EQ(run(c.window, c.page, c.command), c.result) << c.window << " " << c.page << " " << c.command;
  }
}

TEST(Capability, DevelopmentServerPagesOnlyInDevelopmentBuilds) {
  // Made directly with the flag off, so the release rules are tested in development builds too.
  const auto release = capability::make_capability(false);
  const std::string acl = "Command plugin:autostart|enable not allowed by ACL";
  for (const char* page : {"http://localhost:1420/", "http://localhost:1420/settings?x=1"}) {
    // Both a plugin command and one of the shell's own are tried, because the second kind skips
    // the allowed set and is held back by the page test alone.
    EXPECT_EQ(check(release, Request{"main", page, "plugin:autostart|enable"}), acl) << page;
    EXPECT_EQ(check(release, Request{"main", page, "get_api_key"}), "Command get_api_key not allowed by ACL") << page;
    // The compiled-in one follows the build.
    EXPECT_EQ(capability::context_allowed(capability::main_capability(), "main", page), build_config::kDevServer) << page;
  }
  // Shows that the refusals above come from the page: the same command passes from an embedded
  // one.
  EXPECT_EQ(check(release, Request{"main", kPage, "plugin:autostart|enable"}), std::nullopt);
}

TEST(Capability, OpenerScope) {
  // One address or more for each of the four patterns, plus one in capitals to show that case is
  // ignored.
  for (const char* url : {"https://corvane.app/proxy-setup/", "http://example.com", "mailto:help@corvane.app",
                          "tel:+15551234", "HTTPS://EXAMPLE.COM/"})
    EXPECT_TRUE(capability::opener_url_allowed(url)) << url;
  // https:/x lacks the second slash its pattern demands, and the empty string fails because each
  // pattern begins with literal text.
  for (const char* url : {"file:///etc/passwd", "javascript:alert(1)", "ftp://example.com", "", "https:/x",
                          "data:text/html,hi", "/home/user", "smb://host/share"})
    EXPECT_FALSE(capability::opener_url_allowed(url)) << url;
}

}  // namespace
