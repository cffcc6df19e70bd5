// The plugins the application registers, in order.
#pragma once

#include "desktop/desktop.h"

namespace shell {

// Single instance first, then launch at login (with --autostart), shell,
// opener, notifications, dialogs and self-update, then the core modules.
void register_plugins(desktop::Builder& builder);

}  // namespace shell
