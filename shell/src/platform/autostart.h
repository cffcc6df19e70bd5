// Launch at sign-in on Windows: a value in the current user's Run key
// starting the program with "--autostart", read together with Explorer's
// StartupApproved\Run entry of the same name, where the user may have
// switched it off (Task Manager, Settings). Implemented for Windows only.
#pragma once

#include <filesystem>
#include <string>

#include "platform/process.h"

namespace platform::autostart {

// HKCU\<kRunKey>\<name> = "<exe>" --autostart; a disabled StartupApproved
// entry of that name is removed so that the entry counts again.
Result<bool> enable(const std::string& name, const std::filesystem::path& exe);

// Removes the Run value and its StartupApproved entry; nothing to remove is
// not a failure.
Result<bool> disable(const std::string& name);

// True when the Run value exists and StartupApproved does not mark it
// disabled (an entry whose first byte is odd).
Result<bool> is_enabled(const std::string& name);

inline constexpr wchar_t kRunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
inline constexpr wchar_t kApprovedKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\Run";

}  // namespace platform::autostart
