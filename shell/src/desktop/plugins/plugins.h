// The plugins and core modules behind "plugin:<module>|<command>" requests.
// Main registers the plugins in this order: single instance (the desktop
// layer's own), autostart, shell, opener, notification, dialog, updater; then
// the core modules event, app, path, window, webview, resources, image, menu
// and tray.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "desktop/app.h"
#include "updater/updater.h"

namespace plugins {

struct AutostartOptions {
  std::vector<std::string> args = {"--autostart"};
  // The program to start; empty: the running program.
  std::filesystem::path executable;
};

// Opens a URI with the desktop's default handler; false with an error text.
using Launcher = std::function<bool(const std::string& uri, std::string* error)>;

struct OpenerOptions {
  Launcher launcher;  // empty: the desktop's default handler (GIO)
};

struct UpdaterOptions {
  updater::Config config;  // defaults: the build's endpoint, public key and version
  // The program file an update replaces; empty: the running program.
  std::filesystem::path install_target;
  UpdaterOptions();
};

std::unique_ptr<desktop::Plugin> make_autostart_plugin(AutostartOptions options = {});
std::unique_ptr<desktop::Plugin> make_shell_plugin();
std::unique_ptr<desktop::Plugin> make_opener_plugin(OpenerOptions options = {});
std::unique_ptr<desktop::Plugin> make_notification_plugin();
std::unique_ptr<desktop::Plugin> make_dialog_plugin();
std::unique_ptr<desktop::Plugin> make_updater_plugin(UpdaterOptions options = {});

std::unique_ptr<desktop::Plugin> make_event_plugin();
std::unique_ptr<desktop::Plugin> make_app_plugin();
std::unique_ptr<desktop::Plugin> make_path_plugin();
std::unique_ptr<desktop::Plugin> make_window_plugin();
std::unique_ptr<desktop::Plugin> make_webview_plugin();
std::unique_ptr<desktop::Plugin> make_resources_plugin();
// A module whose commands the capability allows but which this platform does
// not offer: each of its commands answers "... is not supported on this platform".
std::unique_ptr<desktop::Plugin> make_unsupported_plugin(const std::string& module);

// All of the above in registration order (the single-instance plugin is the
// desktop layer's and not included).
std::vector<std::unique_ptr<desktop::Plugin>> make_all();

// The autostart entry's location: $XDG_CONFIG_HOME/autostart (else
// ~/.config/autostart) / <name>.desktop.
std::filesystem::path autostart_entry_path(const std::string& name);

}  // namespace plugins
