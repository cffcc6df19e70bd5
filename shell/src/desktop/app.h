// The desktop layer's interface as the shell's modules see it. Nothing here
// touches the toolkit; the GTK/WebKit implementation lives in desktop_gtk.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace desktop {

using Json = nlohmann::ordered_json;

// One command request from a page. The window label and the page URL come
// from the web view the request arrived on, never from the message itself.
struct Invocation {
  std::string window_label;
  std::string page_url;
  std::string command;  // "open_folder", "plugin:opener|open_url", ...
  Json args = Json::object();
};

// Settles one request exactly once (later calls are ignored). Any thread.
class Responder {
 public:
  virtual ~Responder() = default;
  virtual void resolve(Json value) = 0;
  virtual void reject(Json reason) = 0;
  // Sends a message to a page-side channel created by the caller (progress
  // reports); the channel id travels in the request's arguments.
  virtual void send_channel(std::uint64_t channel_id, Json message) = 0;
};
using ResponderPtr = std::shared_ptr<Responder>;

// A top-level window. Main thread only. Each operation reports success.
class Window {
 public:
  virtual ~Window() = default;
  virtual std::string label() const = 0;
  virtual bool show() = 0;
  virtual bool hide() = 0;
  virtual bool unminimize() = 0;
  virtual bool set_focus() = 0;
  virtual bool is_visible() const = 0;
  virtual std::string url() const = 0;
};

enum class WindowEventKind { CloseRequested, Destroyed, Focused, Unfocused, Resized, Moved };

struct WindowEvent {
  WindowEventKind kind;
};

struct PackageInfo {
  std::string product_name;
  std::string version;
  std::string identifier;
  std::string description;
  std::string package_name;
  std::vector<std::string> authors;
};

// The running application. Shared by every module that needs to emit events,
// reach the main thread or end the process.
class AppHandle {
 public:
  virtual ~AppHandle() = default;

  // Emits an event to every listener in every page. Safe from any thread;
  // events are delivered in the order they were emitted. False when the
  // event cannot be queued (the application is gone).
  virtual bool emit(const std::string& event, const Json& payload) = 0;

  // Queues work for the main thread's event loop. Safe from any thread.
  virtual void run_on_main_thread(std::function<void()> task) = 0;

  // Asks the event loop to end the process with `code`. False when the loop
  // no longer takes requests.
  virtual bool request_exit(int code) = 0;

  // Clean-up that must run before the process ends outside the event loop.
  virtual void cleanup_before_exit() = 0;

  // Main thread only. Null when no window has that label.
  virtual Window* get_window(const std::string& label) = 0;

  // The folder the application's resources live in; none when unknown.
  virtual std::optional<std::filesystem::path> resource_dir() const = 0;

  virtual const PackageInfo& package_info() const = 0;

  // Gives up the single-instance lock so that a relaunched copy of the
  // program becomes the primary instance instead of handing over to us.
  virtual void release_single_instance() = 0;

  // Takes the lock back after a relaunch that did not happen. False when
  // that fails: another instance holds it now (and was handed this launch)
  // or the lock cannot be made. True also when the application uses none.
  virtual bool reclaim_single_instance() = 0;
};
using AppPtr = std::shared_ptr<AppHandle>;

// Handles the shell's own commands. Returns false when the command name is
// not one it knows; the bridge then rejects the request itself.
using CommandHandler =
    std::function<bool(const AppPtr& app, const Invocation& inv, const ResponderPtr& responder)>;

// Decides whether a request may run: nullopt to allow, else the rejection text.
using AccessCheck = std::function<std::optional<std::string>(const Invocation& inv)>;

// A plugin contributes "plugin:<name>|<command>" commands and page scripts.
class Plugin {
 public:
  virtual ~Plugin() = default;
  virtual std::string name() const = 0;
  // Runs once when the application is built, on the main thread.
  virtual void setup(const AppPtr& app) { (void)app; }
  // Script injected into every page before the page's own scripts.
  virtual std::string init_script() const { return {}; }
  // Runs one of the plugin's commands on the main thread. False when the
  // plugin has no command of that name.
  virtual bool invoke(const AppPtr& app, const std::string& command, const Invocation& inv,
                      const ResponderPtr& responder) = 0;
};

}  // namespace desktop
