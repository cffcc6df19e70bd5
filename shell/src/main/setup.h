// The set-up step, the tray and bringing the main window forward.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "desktop/app.h"
#include "desktop/desktop.h"

namespace shell {

inline constexpr const char* kAutostartArg = "--autostart";
inline constexpr const char* kTrayTooltip = "Corvane — job application automator";

// True when some argument, the program path included, is exactly --autostart.
bool is_autostart_launch(const std::vector<std::string>& args);

// The process's own arguments, the program path first.
std::vector<std::string> process_arguments();

std::optional<std::string> on_setup(const desktop::AppPtr& app);
void on_tray_menu_event(const desktop::AppPtr& app, const std::string& item_id);
void on_tray_icon_event(const desktop::AppPtr& app, const desktop::TrayIconEvent& event);
void on_second_instance(const desktop::AppPtr& app, const std::vector<std::string>& args,
                        const std::string& cwd);
void show_main_window(const desktop::AppPtr& app);

}  // namespace shell
