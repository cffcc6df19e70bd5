// Win32 helpers shared by the *_win.cpp files: UTF-8 <-> UTF-16 and paths in
// the form the wide file API takes without the MAX_PATH limit.
#pragma once
#if defined(_WIN32)

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace platform::win32 {

// UTF-8 to UTF-16; invalid sequences become U+FFFD.
std::wstring widen(std::string_view utf8);
// UTF-16 to UTF-8; none when the text holds an unpaired surrogate.
std::optional<std::string> narrow_strict(std::wstring_view wide);
// UTF-16 to UTF-8 with U+FFFD for unpaired surrogates.
std::string narrow(std::wstring_view wide);

// The path for CreateFileW and friends: absolute, and in the extended-length
// form (\\?\C:\..., \\?\UNC\server\share\...) when it is long enough to need
// it. Paths already in that form are returned unchanged.
std::wstring api_path(const std::filesystem::path& path);

// "<system text> (os error <n>)" for a GetLastError value.
std::string error_text(unsigned long code);
std::string last_error_text();

}  // namespace platform::win32

#endif  // _WIN32
