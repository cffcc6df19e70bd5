/*
 * Brings the application up and handles the tray and second launches. on_setup shows the window or
 * leaves it hidden, builds the tray with its two handlers, starts the sweep and finally the
 * backend supervisor. The tray and a second launch raise the window through the same helper as
 * setup.
 */
#include "main/setup.h"

#include <cstdio>
#include <cstdlib>

#include "main/exit.h"
#include "runtime/panic.h"
#include "sidecar/sidecar.h"

namespace shell {

void show_main_window(const desktop::AppPtr& app) {
  desktop::Window* window = app->get_window("main");
  if (!window) return;
  (void)window->show();
  (void)window->unminimize();
  (void)window->set_focus();
}

// Returns the error text if the tray cannot be built, in which case neither the sweep nor the
// backend is started.
std::optional<std::string> on_setup(const desktop::AppPtr& app) {
  // 1. Window or tray.
  if (is_autostart_launch(process_arguments()) && std::getenv("CORVANE_SHOW_WINDOW") == nullptr) {
    // Reached only when CORVANE_SHOW_WINDOW is unset; whatever its value, its presence shows the
    // window.
    std::fputs("[autostart] started at sign-in; staying in the tray\n", stdout);
    std::fflush(stdout);
  } else {
    show_main_window(app);
  }

  // 2-3. Tray icon and menu.
  const auto& icon = desktop::default_window_icon(app);
  // The icon is dereferenced below, so its absence ends here.
  if (!icon) runtime::panic("no default window icon");
  desktop::TrayConfig tray;
  tray.id = "main";
  tray.tooltip = kTrayTooltip;
  tray.icon = *icon;
  tray.menu = {{"show", "Show Corvane", true}, {"quit", "Quit", true}};
  tray.menu_on_left_click = false;
  tray.on_menu_event = on_tray_menu_event;
  tray.on_icon_event = on_tray_icon_event;
  if (auto error = desktop::build_tray(app, std::move(tray))) return error;

  // 4. Stale-extraction sweep.
  try {
    runtime::spawn_detached("", [] { sidecar::run_stale_extraction_sweep(); });
  } catch (const std::exception& e) {
    runtime::panic(std::string("failed to spawn thread: ") + e.what());
  }

  // 5-6. The backend.
  sidecar::spawn_backend_supervisor(app, app->resource_dir());
  return std::nullopt;
}

void on_tray_menu_event(const desktop::AppPtr& app, const std::string& item_id) {
  if (item_id == "show") {
    show_main_window(app);
  } else if (item_id == "quit") {
    (void)app->emit("app-quitting", nullptr);
    // Hidden before the backend is stopped, so the window is not left showing during shutdown; the
    // exit comes last.
    if (desktop::Window* window = app->get_window("main")) (void)window->hide();
    sidecar::shutdown_backend();
    exit_application(app);
  }
}

void on_tray_icon_event(const desktop::AppPtr& app, const desktop::TrayIconEvent& event) {
  if (event.kind == desktop::TrayIconEvent::Kind::Click && event.button == desktop::MouseButton::Left) {
    show_main_window(app);
  }
}

void on_second_instance(const desktop::AppPtr& app, const std::vector<std::string>& args,
                        const std::string& cwd) {
  (void)cwd;
  // A sign-in launch must not raise the window of the running instance.
  if (is_autostart_launch(args)) return;
  show_main_window(app);
}

}  // namespace shell
