// The orderly way out: the window-close listener and the exit request.
#pragma once

#include "desktop/app.h"

namespace shell {

// Asks the event loop to end the process with code 0; when the request cannot
// be delivered, cleans up and ends the process at once with code 0.
void exit_application(const desktop::AppPtr& app);

// The one window-event listener: a close request of any window quits the
// application in order (event, hide, backend shutdown, exit).
void on_window_event(const desktop::AppPtr& app, desktop::Window& window,
                     const desktop::WindowEvent& event);

}  // namespace shell
