// Launch at sign-in: a desktop entry in the user's autostart folder. The
// entry's presence stands for the login-items list; `Hidden=true` or
// `X-GNOME-Autostart-enabled=false` (the session's own switch, which the user
// may flip) reads as off and is kept when the entry is rewritten.
#include <glib.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "desktop/plugins/command_plugin.h"
#include "desktop/plugins/plugins.h"

namespace plugins {

namespace fs = std::filesystem;

namespace {

// Quotes one argument for a desktop entry's Exec key.
std::string exec_quote(const std::string& arg) {
  // The result is wrapped in double quotes, so spaces stay inside one argument. A percent sign is
  // doubled because Exec reads a single one as the start of a field code: 50% $x becomes "50%%
  // \$x".
  std::string out = "\"";
  for (char c : arg) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') out += '\\';
    if (c == '%') out += '%';
    out += c;
  }
  return out + "\"";
}

// Frees the key file on every way out, thrown CommandErrors included. kf must be valid whenever
// the destructor runs, so code that frees it early has to put a new one in its place.
struct KeyFile {
  GKeyFile* kf = g_key_file_new();
  ~KeyFile() { g_key_file_free(kf); }
};

constexpr const char* kGroup = G_KEY_FILE_DESKTOP_GROUP;

// The entry file is the only state the three commands share. Nothing is cached, so a change made
// outside the program shows in the next is_enabled.
class AutostartPlugin final : public CommandPlugin {
 public:
  explicit AutostartPlugin(AutostartOptions options) : CommandPlugin("autostart"), options_(std::move(options)) {
    on_simple("enable", [this](const AppPtr& app, const Invocation&) {
      enable(app);
      return Json(nullptr);
    });
    on_simple("disable", [this](const AppPtr& app, const Invocation&) {
      const fs::path entry = entry_path(app);
      std::error_code ec;
      // Removing an entry that does not exist sets no error, so disabling twice succeeds.
      fs::remove(entry, ec);
      if (ec) throw CommandError("couldn't remove " + entry.string() + ": " + ec.message());
      return Json(nullptr);
    });
    on_simple("is_enabled", [this](const AppPtr& app, const Invocation&) { return Json(is_enabled(app)); });
  }

 private:
  fs::path entry_path(const AppPtr& app) const { return autostart_entry_path(app->package_info().package_name); }

  fs::path executable() const {
    return options_.executable.empty() ? running_program() : options_.executable;
  }

  void enable(const AppPtr& app) const {
    const fs::path entry = entry_path(app);
    KeyFile file;
    GError* error = nullptr;
    // Keep what else the entry holds, the session's on/off switch included.
    if (fs::exists(entry) &&
        !g_key_file_load_from_file(file.kf, entry.c_str(), G_KEY_FILE_KEEP_COMMENTS, &error)) {
      // An entry that cannot be loaded does not stop enable: it starts again from an empty key
      // file and is overwritten. The error must be cleared, because the save below needs a null
      // one.
      g_clear_error(&error);
      g_key_file_free(file.kf);
      file.kf = g_key_file_new();
    }
    std::string exec = exec_quote(executable().string());
    // Each argument is quoted on its own, so one that holds a space reaches the program whole.
    for (const std::string& a : options_.args) exec += " " + exec_quote(a);
    const auto& info = app->package_info();
    g_key_file_set_string(file.kf, kGroup, G_KEY_FILE_DESKTOP_KEY_TYPE, "Application");
    g_key_file_set_string(file.kf, kGroup, G_KEY_FILE_DESKTOP_KEY_NAME, info.product_name.c_str());
    g_key_file_set_string(file.kf, kGroup, G_KEY_FILE_DESKTOP_KEY_COMMENT, (info.product_name + " startup").c_str());
    g_key_file_set_string(file.kf, kGroup, G_KEY_FILE_DESKTOP_KEY_EXEC, exec.c_str());
    g_key_file_set_boolean(file.kf, kGroup, G_KEY_FILE_DESKTOP_KEY_TERMINAL, FALSE);
    g_key_file_set_boolean(file.kf, kGroup, G_KEY_FILE_DESKTOP_KEY_STARTUP_NOTIFY, FALSE);
    std::error_code ec;
    // The save does not create folders, so the autostart folder has to exist first. One that is
    // already there is no error.
    fs::create_directories(entry.parent_path(), ec);
    if (ec) throw CommandError("couldn't create " + entry.parent_path().string() + ": " + ec.message());
    if (!g_key_file_save_to_file(file.kf, entry.c_str(), &error)) {
      std::string text = error->message;
      g_error_free(error);
      throw CommandError("couldn't write " + entry.string() + ": " + text);
    }
  }

  bool is_enabled(const AppPtr& app) const {
    const fs::path entry = entry_path(app);
    if (!fs::is_regular_file(entry)) return false;
    KeyFile file;
    GError* error = nullptr;
    if (!g_key_file_load_from_file(file.kf, entry.c_str(), G_KEY_FILE_NONE, &error)) {
      std::string text = error->message;
      g_error_free(error);
      throw CommandError("couldn't read " + entry.string() + ": " + text);
    }
    // A missing or unparsable key gives the fallback, so an entry with neither switch reads as on.
    auto flag = [&](const char* key, bool fallback) {
      GError* e = nullptr;
      gboolean v = g_key_file_get_boolean(file.kf, kGroup, key, &e);
      if (e) {
        g_error_free(e);
        return fallback;
      }
      return v != FALSE;
    };
    if (flag(G_KEY_FILE_DESKTOP_KEY_HIDDEN, false) || !flag("X-GNOME-Autostart-enabled", true)) return false;
    gchar* exec = g_key_file_get_string(file.kf, kGroup, G_KEY_FILE_DESKTOP_KEY_EXEC, nullptr);
    if (!exec) return false;
    gint argc = 0;
    gchar** argv = nullptr;
    bool carries = false;
    // Undoes the shell quoting: "/opt/app" "--quiet" splits into two words. Word 0 is the program
    // and is skipped, so the check ignores which program the entry starts; one matching configured
    // argument is enough. A line that does not parse leaves the result false.
    if (g_shell_parse_argv(exec, &argc, &argv, nullptr)) {
      for (gint i = 1; i < argc; ++i)
        for (const std::string& a : options_.args)
          if (a == argv[i]) carries = true;
      g_strfreev(argv);
    }
    g_free(exec);
    return carries;
  }

  AutostartOptions options_;
};

}  // namespace

fs::path autostart_entry_path(const std::string& name) {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  fs::path base;
  // Only an absolute XDG_CONFIG_HOME counts. With it unset and HOME=/home/u, the name demo gives
  // /home/u/.config/autostart/demo.desktop.
  if (config && *config == '/') {
    base = config;
  } else {
    const char* home = std::getenv("HOME");
    base = fs::path(home && *home ? home : g_get_home_dir()) / ".config";
  }
  return base / "autostart" / (name + ".desktop");
}

std::unique_ptr<desktop::Plugin> make_autostart_plugin(AutostartOptions options) {
  return std::make_unique<AutostartPlugin>(std::move(options));
}

}  // namespace plugins
