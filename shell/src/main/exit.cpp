/*
 * Ends the process through the event loop or directly; exit_application does not stop the backend
 * itself, so callers do that first.
 */
#include "main/exit.h"

#include <cstdio>
#include <cstdlib>

#include "sidecar/sidecar.h"

namespace shell {

void exit_application(const desktop::AppPtr& app) {
  if (app->request_exit(0)) return;
  app->cleanup_before_exit();
  // _Exit does not flush streams, so buffered output would be lost.
  std::fflush(nullptr);
  std::_Exit(0);
}

void on_window_event(const desktop::AppPtr& app, desktop::Window& window,
                     const desktop::WindowEvent& event) {
  if (event.kind != desktop::WindowEventKind::CloseRequested) return;
  (void)app->emit("app-quitting", nullptr);
  (void)window.hide();
  sidecar::shutdown_backend();
  exit_application(app);
}

}  // namespace shell
