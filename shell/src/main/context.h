// The compiled application configuration.
#pragma once

#include "desktop/desktop.h"

namespace shell {

inline constexpr const char* kAppVersion = "0.1.101";

// Everything the desktop layer builds the application from. Runs once, on
// the context thread.
desktop::Context build_app_context();

}  // namespace shell
