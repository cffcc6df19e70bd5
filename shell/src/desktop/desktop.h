// The desktop layer: one application with web-view windows, a command bridge,
// events to the pages, a tray icon and a single-instance lock. The only code
// in the program that talks to GTK and WebKitGTK.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "assets/assets.h"
#include "desktop/app.h"

namespace desktop {

struct Rgba {
  std::uint8_t r = 0, g = 0, b = 0, a = 255;
};

// A straight (not premultiplied) RGBA image, rows top to bottom.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;
};

struct WindowConfig {
  std::string label;
  std::string url;  // relative: served from the embedded files; absolute: loaded as is
  std::string title;
  int width = 800;
  int height = 600;
  int min_width = 0;
  int min_height = 0;
  bool visible = true;
  bool drag_drop_enabled = true;
  Rgba background;
};

// Everything the application is built from; fixed when the program is built.
struct Context {
  PackageInfo package;
  std::vector<WindowConfig> windows;
  std::optional<Image> default_window_icon;
  // Serves the custom scheme's requests (path with query).
  std::function<assets::Response(const std::string& path_and_query)> serve_asset;
  // When set, windows load their pages from this origin instead.
  std::optional<std::string> dev_url;
};

enum class MouseButton { Left, Right, Middle };
enum class ButtonState { Up, Down };

struct TrayIconEvent {
  enum class Kind { Click, DoubleClick, Enter, Move, Leave } kind = Kind::Click;
  MouseButton button = MouseButton::Left;
  ButtonState state = ButtonState::Up;
};

struct MenuItem {
  std::string id;
  std::string text;
  bool enabled = true;
};

struct TrayConfig {
  std::string id;
  std::string tooltip;
  Image icon;
  std::vector<MenuItem> menu;
  bool menu_on_left_click = false;
  std::function<void(const AppPtr&, const std::string& item_id)> on_menu_event;
  std::function<void(const AppPtr&, const TrayIconEvent&)> on_icon_event;
};

using SetupFn = std::function<std::optional<std::string>(const AppPtr& app)>;
using WindowEventFn = std::function<void(const AppPtr& app, Window& window, const WindowEvent& event)>;
using SecondInstanceFn = std::function<void(const AppPtr& app, const std::vector<std::string>& args,
                                            const std::string& cwd)>;

class Application;

class Builder {
 public:
  Builder();
  ~Builder();
  Builder(Builder&&) noexcept;

  // Single instance: the first plugin; a second launch hands its arguments
  // and working directory to `callback` in the running instance and exits 0.
  // A launch that can do neither (the running copy does not answer within
  // InstanceLock::kHandOverLimit, or the lock's folder cannot be made) says
  // why on standard error and in a desktop notification and exits 1.
  Builder& single_instance(SecondInstanceFn callback);
  Builder& plugin(std::unique_ptr<Plugin> plugin);
  Builder& invoke_handler(CommandHandler handler);
  Builder& access_check(AccessCheck check);
  Builder& setup(SetupFn fn);
  Builder& on_window_event(WindowEventFn fn);

  // Builds the application: initialises the toolkit, takes the single-instance
  // lock (a second instance hands over and ends the process with code 0
  // here), creates the windows. Null with the error text on failure.
  std::unique_ptr<Application> build(Context context, std::string* error);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

class Application {
 public:
  virtual ~Application() = default;
  virtual AppPtr handle() = 0;
  // Runs the event loop on the calling (main) thread and ends the process
  // with the exit code of the request that stopped it.
  [[noreturn]] virtual void run() = 0;
};

// Builds the tray icon. Main thread, from the set-up step. The tray lives until
// the process ends. The error text on failure.
std::optional<std::string> build_tray(const AppPtr& app, TrayConfig config);

// The application context's default window icon (set-up step).
const std::optional<Image>& default_window_icon(const AppPtr& app);

}  // namespace desktop
