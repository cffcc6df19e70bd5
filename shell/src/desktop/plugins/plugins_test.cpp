/*
 * Drives the plugins through invoke() and checks the answers recorded by a responder, along with
 * the effects outside the process. The helper call() builds the request, and rejection() reduces a
 * refusal to its text. Most commands are read straight after the call, while the updater's answers
 * come later and must be awaited with wait_settled(). Effects are observed in temporary folders, a
 * recording launcher, a loopback update server and a private D-Bus session with its own
 * notification service.
 */
#include "desktop/plugins/plugins.h"

#include <gio/gio.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/testing.h"
#include "updater/loopback_update_server.h"

namespace {

namespace fs = std::filesystem;
using desktop::Json;
using testing_support::EnvGuard;
using testing_support::FakeApp;
using testing_support::read_file;
using testing_support::RecordingResponder;
using testing_support::TempDir;
using testing_support::write_file;

// `found` is what invoke() returned, which tells an unknown command from a refused one. The
// responder is shared, so an answer that comes after call() has returned still has a place to
// land.
struct Call {
  bool found = false;
  std::shared_ptr<RecordingResponder> r = std::make_shared<RecordingResponder>();
};

// The command travels twice: bare as the argument of invoke(), and in full, such as
// "plugin:menu|new", in the invocation. A return from here does not mean that the request has
// settled.
Call call(desktop::Plugin& plugin, const std::shared_ptr<FakeApp>& app, const std::string& command, Json args = Json::object()) {
  desktop::Invocation inv;
  inv.window_label = "main";
  inv.page_url = "webui://localhost/index.html";
  inv.command = "plugin:" + plugin.name() + "|" + command;
  inv.args = std::move(args);
  Call c;
  c.found = plugin.invoke(app, command, inv, c.r);
  return c;
}

bool wait_settled(const RecordingResponder& r) {
  return testing_support::wait_until([&] { return r.settled(); });
}

// Gives an empty string when there was no rejection or it was not text, so comparing with an
// expected message also fails if the command resolved.
std::string rejection(const Call& c) { return c.r->rejected && c.r->rejected->is_string() ? c.r->rejected->get<std::string>() : ""; }

TEST(Autostart, RoundTripInTheUsersAutostartFolder) {
  TempDir home;
  EnvGuard env;
  env.set("XDG_CONFIG_HOME", (home / "config").string()).set("HOME", home.path().string());
  auto app = std::make_shared<FakeApp>();
  // The space, the quote and the dollar sign in this path are there to exercise the quoting of the
  // Exec line.
  auto plugin = plugins::make_autostart_plugin({{"--autostart"}, "/opt/Cor vane/bin/corvane\"$x"});
  const fs::path entry = home / "config/autostart/corvane.desktop";
  EXPECT_EQ(plugins::autostart_entry_path("corvane"), entry);

  EXPECT_EQ(call(*plugin, app, "is_enabled").r->resolved, Json(false));
  EXPECT_EQ(call(*plugin, app, "enable").r->resolved, Json(nullptr));
  EXPECT_EQ(call(*plugin, app, "is_enabled").r->resolved, Json(true));
  const std::string text = read_file(entry);
  // The file holds two backslashes before the quote and before the dollar sign, because a desktop
  // entry is unescaped twice. Reading the value as a string turns each pair into one backslash,
  // and the Exec quoting then turns \" into " and \$ into $.
  EXPECT_NE(text.find("Exec=\"/opt/Cor vane/bin/corvane\\\\\"\\\\$x\" \"--autostart\"\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Type=Application"), std::string::npos);

  // The session's own switch turns it off, and enabling again keeps that choice.
  for (const char* off : {"X-GNOME-Autostart-enabled=false", "Hidden=true"}) {
    // Each round starts again from the text that enable wrote, so the two switches are tested
    // apart from each other.
    write_file(entry, text + off + "\n");
    EXPECT_EQ(call(*plugin, app, "is_enabled").r->resolved, Json(false)) << off;
    call(*plugin, app, "enable");
    EXPECT_EQ(call(*plugin, app, "is_enabled").r->resolved, Json(false)) << off;
  }
  // An entry that does not start us with --autostart is not ours to count.
  write_file(entry, "[Desktop Entry]\nType=Application\nExec=/usr/bin/corvane\n");
  EXPECT_EQ(call(*plugin, app, "is_enabled").r->resolved, Json(false));

  // The entry on disk is now the one without --autostart, and disable removes it all the same. The
  // repeat below, with no file left, must succeed too.
  EXPECT_EQ(call(*plugin, app, "disable").r->resolved, Json(nullptr));
  EXPECT_FALSE(fs::exists(entry));
  EXPECT_EQ(call(*plugin, app, "is_enabled").r->resolved, Json(false));
  EXPECT_EQ(call(*plugin, app, "disable").r->resolved, Json(nullptr));
}

TEST(Opener, OpensOnlyWithinItsScope) {
  std::vector<std::string> opened;
  bool fail = false;
  // This launcher stands in for the desktop's handler, so no browser starts. It holds `opened` and
  // `fail` by reference, which lets the test change its behaviour after the plugin is built.
  auto plugin = plugins::make_opener_plugin({[&](const std::string& uri, std::string* error) {
    if (fail) {
      *error = "no browser";
      return false;
    }
    opened.push_back(uri);
    return true;
  }});
  auto app = std::make_shared<FakeApp>();
  EXPECT_EQ(call(*plugin, app, "open_url", {{"url", "https://corvane.app/proxy-setup/"}}).r->resolved, Json(nullptr));
  EXPECT_EQ(call(*plugin, app, "open_url", {{"url", "mailto:help@corvane.app"}}).r->resolved, Json(nullptr));
  EXPECT_EQ(opened, (std::vector<std::string>{"https://corvane.app/proxy-setup/", "mailto:help@corvane.app"}));

  struct Case {
    Json args;
    std::string command, error;
  };
  const std::vector<Case> refused = {
      {{{"url", "file:///etc/passwd"}}, "open_url", "Not allowed to open url file:///etc/passwd"},
      {{{"url", "javascript:alert(1)"}}, "open_url", "Not allowed to open url javascript:alert(1)"},
      {{{"url", "https://x.example/"}, {"with", "firefox"}}, "open_url", "opening with a chosen program is not supported on this platform"},
      {Json::object(), "open_url", "missing required argument `url`"},
      {{{"url", 5}}, "open_url", "argument `url` must be a string"},
      {{{"path", "/etc"}}, "open_path", "Not allowed to open path /etc"},
      {{{"path", "/no/such/file"}}, "reveal_item_in_dir", "path /no/such/file does not exist"},
      // A NUL would end the address or path early on its way to the system.
      {{{"url", std::string("https://corvane.app/proxy-setup/\0.evil", 39)}}, "open_url", "argument `url` contains a NUL character"},
      {{{"path", std::string("/tmp\0/etc", 9)}}, "reveal_item_in_dir", "argument `path` contains a NUL character"},
      {{{"paths", {"/tmp", std::string("/tmp\0/etc", 9)}}}, "reveal_item_in_dir", "argument `paths` contains a NUL character"},
      // Nor does an address go on with a control character in it.
      {{{"url", "https://corvane.app/a\r\nX-Injected: 1"}}, "open_url", "argument `url` contains a control character"},
      {{{"url", "https://corvane.app/a\nb"}}, "open_url", "argument `url` contains a control character"},
      {{{"url", "mailto:help@corvane.app\rbcc:x@example.com"}}, "open_url", "argument `url` contains a control character"},
      {{{"url", "https://corvane.app/\tx\x7f"}}, "open_url", "argument `url` contains a control character"},
      // Echoed values are cut to a readable length.
      {{{"url", "file:///" + std::string(5000, 'a')}}, "open_url", "Not allowed to open url file:///" + std::string(192, 'a') + "\u2026"},
  };
  for (const Case& c : refused) EXPECT_EQ(rejection(call(*plugin, app, c.command, c.args)), c.error) << c.args.dump();
  // Still the two addresses from the start: none of the refused requests reached the launcher.
  EXPECT_EQ(opened.size(), 2u);
  // The same address was refused above because of `with`. Without it the request gets as far as
  // the launcher, whose error text ends the message.
  fail = true;
  EXPECT_EQ(rejection(call(*plugin, app, "open_url", {{"url", "https://x.example/"}})),
            "couldn't open https://x.example/: no browser");
}

TEST(CoreModules, AnswerTheirQueriesAndRefuseWhatThisPlatformLacks) {
  auto app = std::make_shared<FakeApp>();
  auto event = plugins::make_event_plugin();
  EXPECT_EQ(call(*event, app, "emit", {{"event", "corvane:ping"}, {"payload", {{"n", 1}}}}).r->resolved, Json(nullptr));
  // rfind with position 0 is a "starts with" test, so the rest of the message is left open.
  EXPECT_EQ(rejection(call(*event, app, "emit", {{"event", "bad name!"}})).rfind("invalid event name", 0), 0u);
  // The refused name must not have been emitted. This has to be an ASSERT, because the next lines
  // index the first event.
  ASSERT_EQ(app->events().size(), 1u);
  EXPECT_EQ(app->events()[0].name, "corvane:ping");
  EXPECT_EQ(app->events()[0].payload, (Json{{"n", 1}}));

  auto info = plugins::make_app_plugin();
  EXPECT_EQ(call(*info, app, "version").r->resolved, Json("0.1.101"));
  EXPECT_EQ(call(*info, app, "name").r->resolved, Json("Corvane"));
  EXPECT_EQ(call(*info, app, "identifier").r->resolved, Json("app.corvane"));
  EXPECT_EQ(rejection(call(*info, app, "register_listener")), "plugin:app|register_listener is not supported on this platform");

  auto path = plugins::make_path_plugin();
  struct Case {
    std::string command;
    Json args, result;
  };
  // The paths are resolved as text. The join gives /a/b/../c/d.txt, where ".." cancels b and
  // leaves /a/c/d.txt. An extension is what follows the last dot, without the dot, so b.tar.gz
  // yields gz.
  const std::vector<Case> cases = {
      {"join", {{"paths", {"/a", "b/../c", "d.txt"}}}, "/a/c/d.txt"},
      {"normalize", {{"path", "/a/./b//../c"}}, "/a/c"},
      {"basename", {{"path", "/a/report.pdf"}, {"ext", ".pdf"}}, "report"},
      {"dirname", {{"path", "/a/b/c"}}, "/a/b"},
      {"extname", {{"path", "/a/b.tar.gz"}}, "gz"},
      {"is_absolute", {{"path", "a/b"}}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(call(*path, app, c.command, c.args).r->resolved, c.result) << c.command;
  // A path without an extension is rejected rather than answered with an empty string.
  EXPECT_EQ(rejection(call(*path, app, "extname", {{"path", "/a/b"}})), "the path has no extension");
  TempDir home;
  EnvGuard env;
  // Moves the base of AppConfig into the temporary folder. The expected path adds the app's
  // identifier to it, and neither the folder nor the file has to exist.
  env.set("XDG_CONFIG_HOME", (home / "cfg").string());
  EXPECT_EQ(call(*path, app, "resolve_directory", {{"directory", "AppConfig"}, {"path", "x.json"}}).r->resolved,
            Json((home / "cfg/app.corvane/x.json").string()));
  // Joining an absolute path with std::filesystem would replace the base and yield /etc/passwd
  // itself, so it has to be refused.
  EXPECT_EQ(rejection(call(*path, app, "resolve_directory", {{"directory", "AppConfig"}, {"path", "/etc/passwd"}})),
            "the path must be relative to the base directory");

  auto menu = plugins::make_unsupported_plugin("menu");
  EXPECT_EQ(rejection(call(*menu, app, "new")), "plugin:menu|new is not supported on this platform");
  // A command the module does not know is reported as not found, whereas `new` above is found and
  // then rejected.
  EXPECT_FALSE(call(*menu, app, "no_such_command").found);
  auto shell = plugins::make_shell_plugin();
  EXPECT_EQ(rejection(call(*shell, app, "execute")), "Command plugin:shell|execute not allowed by ACL");

  std::vector<std::string> names;
  // The order counts as well as the names, so a plugin added to make_all() needs its place in this
  // list too.
  for (auto& p : plugins::make_all()) names.push_back(p->name());
  EXPECT_EQ(names, (std::vector<std::string>{"autostart", "shell", "opener", "notification", "dialog", "updater",
                                             "event", "app", "path", "window", "webview", "resources", "image",
                                             "menu", "tray"}));
}

TEST(Updater, ChecksDownloadsWithProgressAndInstalls) {
  update_testing::LoopServer server;
  update_testing::Signer key;
  TempDir dir;
  const fs::path target = dir / "corvane";
  write_file(target, "old program");
  const std::string payload(200000, 'u');
  // The signature is made over the payload together with "version:0.1.102", the same version that
  // the manifest announces. Change one and the other has to follow.
  Json manifest = {{"version", "0.1.102"},
                   {"notes", "Faster"},
                   {"pub_date", "2026-12-01T00:00:00Z"},
                   {"platforms",
                    {{updater::platform_key(),
                      {{"url", server.url("/f")}, {"signature", key.sign(payload, "version:0.1.102")}}}}}};
  server.set("/latest.json", {manifest.dump()});
  server.set("/f", {payload});
  plugins::UpdaterOptions options;
  options.config.endpoint = server.url("/latest.json");
  options.config.pubkey = key.pubkey();
  options.install_target = target;
  auto plugin = plugins::make_updater_plugin(options);
  auto app = std::make_shared<FakeApp>();

  Call check = call(*plugin, app, "check");
  ASSERT_TRUE(wait_settled(*check.r));
  // Stops here on a rejection, because the next line dereferences the result.
  ASSERT_TRUE(check.r->resolved) << check.r->rejected->dump();
  const Json& update = *check.r->resolved;
  EXPECT_EQ(update["version"], "0.1.102");
  EXPECT_EQ(update["currentVersion"], "0.1.101");
  EXPECT_EQ(update["body"], "Faster");
  EXPECT_EQ(update["rawJson"]["version"], "0.1.102");
  // The id that ties the later calls to this check: download and install both name the update by
  // it.
  const Json rid = update["rid"];

  // Installing does not fetch the file by itself; before a download it is refused.
  Call install_early = call(*plugin, app, "install", {{"rid", rid}});
  ASSERT_TRUE(wait_settled(*install_early.r));
  EXPECT_EQ(rejection(install_early), "the update has not been downloaded");

  // The page's channel is passed as an object with its number, and the progress messages are
  // recorded under that number, 7.
  Call download = call(*plugin, app, "download", {{"rid", rid}, {"onEvent", {{"__channel__", 7}}}});
  ASSERT_TRUE(wait_settled(*download.r));
  ASSERT_TRUE(download.r->resolved) << download.r->rejected->dump();
  const auto& messages = download.r->channel_messages;
  // The least a download can report: Started, one Progress and Finished.
  ASSERT_GE(messages.size(), 3u);
  EXPECT_EQ(messages.front().second, (Json{{"event", "Started"}, {"data", {{"contentLength", payload.size()}}}}));
  EXPECT_EQ(messages.back().second, (Json{{"event", "Finished"}}));
  std::uint64_t sum = 0;
  // Skips the first and the last message: with 5 messages i runs over 1, 2 and 3. Writing i + 1 on
  // the left avoids subtracting from an unsigned size.
  for (std::size_t i = 1; i + 1 < messages.size(); ++i) {
    EXPECT_EQ(messages[i].first, 7u);
    EXPECT_EQ(messages[i].second["event"], "Progress");
    sum += messages[i].second["data"]["chunkLength"].get<std::uint64_t>();
  }
  // The chunk lengths are increments, not running totals, so together they make the 200000 bytes.
  EXPECT_EQ(sum, payload.size());
  // Downloading alone leaves the installed program as it was; it is replaced by the install below.
  EXPECT_EQ(read_file(target), "old program");

  Call install = call(*plugin, app, "install", {{"rid", rid}});
  ASSERT_TRUE(wait_settled(*install.r));
  EXPECT_EQ(install.r->resolved, Json(nullptr));
  EXPECT_EQ(read_file(target), payload);

  EXPECT_EQ(rejection(call(*plugin, app, "install", {{"rid", 999999}})), "resource id 999999 is invalid");
  auto resources = plugins::make_resources_plugin();
  // Closing the id through the resources module ends it for the updater as well, so the download
  // that follows finds nothing under it.
  EXPECT_EQ(call(*resources, app, "close", {{"rid", rid}}).r->resolved, Json(nullptr));
  EXPECT_EQ(rejection(call(*plugin, app, "download", {{"rid", rid}})),
            "resource id " + std::to_string(rid.get<std::uint64_t>()) + " is invalid");
}

TEST(Updater, TamperedDownloadIsRefusedAndNothingInstalled) {
  update_testing::LoopServer server;
  update_testing::Signer key;
  TempDir dir;
  write_file(dir / "corvane", "old program");
  // The signature belongs to "good" while the server hands out "evil". Both are 4 bytes long, so
  // the difference lies in the content and not in the size.
  Json manifest = {{"version", "0.2.0"},
                   {"platforms",
                    {{updater::platform_key(),
                      {{"url", server.url("/f")}, {"signature", key.sign("good", "version:0.2.0")}}}}}};
  server.set("/latest.json", {manifest.dump()});
  server.set("/f", {"evil"});
  plugins::UpdaterOptions options;
  options.config.endpoint = server.url("/latest.json");
  options.config.pubkey = key.pubkey();
  options.install_target = dir / "corvane";
  auto plugin = plugins::make_updater_plugin(options);
  auto app = std::make_shared<FakeApp>();
  Call check = call(*plugin, app, "check");
  ASSERT_TRUE(wait_settled(*check.r));
  // The check has succeeded, since the file is not fetched until now. The mismatch must surface
  // before the target is touched.
  Call both = call(*plugin, app, "download_and_install", {{"rid", (*check.r->resolved)["rid"]}});
  ASSERT_TRUE(wait_settled(*both.r));
  EXPECT_EQ(rejection(both), "the update's signature does not match its file");
  EXPECT_EQ(read_file(dir / "corvane"), "old program");
}

// A private session bus with a stand-in notification service.
class PrivateBus {
 public:
  // The order matters: the daemon prints its address once it is listening, the blocking read picks
  // that up, and the notification service is then started with the address in its environment. The
  // log path is passed to the service as its argument.
  explicit PrivateBus(const fs::path& log) {
    GError* error = nullptr;
    daemon_ = g_subprocess_new(G_SUBPROCESS_FLAGS_STDOUT_PIPE, &error, "dbus-daemon", "--session", "--nofork",
                               "--print-address=1", nullptr);
    if (!daemon_) throw std::runtime_error(error->message);
    GDataInputStream* out = g_data_input_stream_new(g_subprocess_get_stdout_pipe(daemon_));
    char* line = g_data_input_stream_read_line(out, nullptr, nullptr, nullptr);
    g_object_unref(out);
    if (!line) throw std::runtime_error("dbus-daemon printed no address");
    address_ = line;
    g_free(line);
    GSubprocessLauncher* launcher = g_subprocess_launcher_new(G_SUBPROCESS_FLAGS_NONE);
    // Sets the variable for the child alone; this process keeps its own session address until the
    // test changes it.
    g_subprocess_launcher_setenv(launcher, "DBUS_SESSION_BUS_ADDRESS", address_.c_str(), TRUE);
    server_ = g_subprocess_launcher_spawn(launcher, &error, "/usr/bin/python3", CORVANE_PLUGINS_TESTDATA "/notification_server.py",
                                          log.c_str(), nullptr);
    g_object_unref(launcher);
    if (!server_) throw std::runtime_error(error->message);
  }
  ~PrivateBus() {
    // The service is stopped before the bus it is connected to. Waiting after the forced exit
    // makes sure that neither process outlives the object.
    for (GSubprocess* p : {server_, daemon_}) {
      if (!p) continue;
      g_subprocess_force_exit(p);
      g_subprocess_wait(p, nullptr, nullptr);
      g_object_unref(p);
    }
  }
  const std::string& address() const { return address_; }

  // Waits until the notification service owns its name.
  bool wait_for_service() const {
    // Connects by address, because g_bus_get_sync would go to the session bus of this process. A
    // bus daemon, unlike a direct peer, needs the message bus flag, which makes GIO send the
    // initial Hello.
    GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
        address_.c_str(),
        GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
    if (!bus) return false;
    const bool owned = testing_support::wait_until([&] {
      GVariant* r = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                "org.freedesktop.DBus", "NameHasOwner",
                                                g_variant_new("(s)", "org.freedesktop.Notifications"),
                                                G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, 1000, nullptr, nullptr);
      // A failed query counts as "not yet" and is tried again.
      if (!r) return false;
      gboolean has = FALSE;
      g_variant_get(r, "(b)", &has);
      g_variant_unref(r);
      return has == TRUE;
    });
    g_object_unref(bus);
    return owned;
  }

 private:
  GSubprocess* daemon_ = nullptr;
  GSubprocess* server_ = nullptr;
  std::string address_;
};

TEST(Notification, ReachesTheSessionsNotificationService) {
  TempDir dir;
  const fs::path log = dir / "notifications.jsonl";
  PrivateBus bus(log);
  // Spawning the service does not mean that it is ready. Without this wait the first query could
  // find no notification service and answer false.
  ASSERT_TRUE(bus.wait_for_service());
  EnvGuard env;
  // Has to come before the first plugin call, so that the plugin looks for the service on the
  // private bus.
  env.set("DBUS_SESSION_BUS_ADDRESS", bus.address());
  auto plugin = plugins::make_notification_plugin();
  auto app = std::make_shared<FakeApp>();
  EXPECT_EQ(call(*plugin, app, "is_permission_granted").r->resolved, Json(true));
  EXPECT_EQ(call(*plugin, app, "request_permission").r->resolved, Json("granted"));
  Call sent = call(*plugin, app, "notify",
                   {{"options", {{"title", "Corvane: Your proxy is out of paid data"}, {"body", "Top up — then resume."}}}});
  EXPECT_EQ(sent.r->resolved, Json(nullptr)) << (sent.r->rejected ? sent.r->rejected->dump() : "");
  const std::string shown =
      "{\"app\": \"Corvane\", \"summary\": \"Corvane: Your proxy is out of paid data\", \"body\": \"Top up \\u2014 then resume.\"}\n";
  EXPECT_EQ(read_file(log), shown);
  EXPECT_EQ(rejection(call(*plugin, app, "notify", {{"options", {{"body", "no title"}}}})), "the notification needs a title");
  // A NUL in any of the texts refuses the whole notice, and a batch with such a
  // notice anywhere in it is refused whole: nothing more is shown.
  using namespace std::string_literals;
  // The s suffix builds a std::string with the NUL inside it; a plain literal would be cut there
  // and the case would test nothing.
  const struct {
    const char* key;
    Json options;
  } nul_cases[] = {
      {"title", {{"title", "Run stopped\0 hidden"s}, {"body", "b"}}},
      {"body", {{"title", "t"}, {"body", "Top up\0 hidden"s}}},
      {"icon", {{"title", "t"}, {"icon", "/usr/share/icons/a.png\0.svg"s}}},
  };
  for (const auto& c : nul_cases) {
    EXPECT_EQ(rejection(call(*plugin, app, "notify", {{"options", c.options}})),
              std::string("argument `") + c.key + "` contains a NUL character")
        << c.key;
    // The valid notice comes first on purpose: if notices were shown as they are checked, "first"
    // would already be in the log.
    EXPECT_EQ(rejection(call(*plugin, app, "batch", {{"notifications", Json::array({{{"title", "first"}}, c.options})}})),
              std::string("argument `") + c.key + "` contains a NUL character")
        << c.key;
  }
  EXPECT_EQ(rejection(call(*plugin, app, "batch", {{"notifications", {{{"title", "first"}}, {{"body", "no title"}}}}})),
            "the notification needs a title");
  // The log still holds the single line from the first notify, so none of the refused requests
  // showed a part of itself.
  EXPECT_EQ(read_file(log), shown);
  EXPECT_EQ(rejection(call(*plugin, app, "get_pending")), "plugin:notification|get_pending is not supported on this platform");
}

}  // namespace
