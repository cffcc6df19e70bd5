/*
 * Converts text between UTF-8 and UTF-16, prepares paths for the wide file API and words system
 * errors. Both conversions call the Win32 function twice, first to measure and then to fill a
 * string of that size. Error texts come from the system as UTF-16 and take the same way back to
 * UTF-8.
 */
#include "platform/win32_text.h"

#include <windows.h>

#include "platform/process.h"

namespace platform {

namespace win32 {

std::wstring widen(std::string_view utf8) {
  // The conversion call rejects a length of zero, so empty text is answered here.
  if (utf8.empty()) return {};
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
  return out;
}

namespace {

std::optional<std::string> to_utf8(std::wstring_view wide, DWORD flags) {
  if (wide.empty()) return std::string();
  const int n = WideCharToMultiByte(CP_UTF8, flags, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                                    nullptr, nullptr);
  // With WC_ERR_INVALID_CHARS an unpaired surrogate makes the measuring call return 0, which is
  // how narrow_strict comes to return none.
  if (n <= 0) return std::nullopt;
  std::string out(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, flags, wide.data(), static_cast<int>(wide.size()), out.data(), n, nullptr, nullptr);
  return out;
}

bool is_separator(wchar_t c) { return c == L'\\' || c == L'/'; }

}  // namespace

std::optional<std::string> narrow_strict(std::wstring_view wide) { return to_utf8(wide, WC_ERR_INVALID_CHARS); }

std::string narrow(std::wstring_view wide) { return to_utf8(wide, 0).value_or(std::string()); }

std::wstring api_path(const std::filesystem::path& path) {
  std::wstring p = path.native();
  if (p.rfind(L"\\\\?\\", 0) == 0 || p.rfind(L"\\??\\", 0) == 0) return p;
  if (p.empty()) return p;
  // Absolute, with "." and ".." resolved and separators made backslashes.
  DWORD n = GetFullPathNameW(p.c_str(), 0, nullptr, nullptr);
  if (n == 0) return p;
  std::wstring full(n, L'\0');
  n = GetFullPathNameW(p.c_str(), n, full.data(), nullptr);
  // The measuring call counts the terminating null and this one does not, so success gives n below
  // the buffer size. A larger n means the path grew in between, and the input is returned as it
  // came.
  if (n == 0 || n >= full.size()) return p;
  full.resize(n);
  // MAX_PATH is 260, so 247 characters stay plain and 248 get the prefix.
  if (full.size() < MAX_PATH - 12) return full;  // CreateDirectoryW's limit is the lowest
  if (full.size() > 2 && is_separator(full[0]) && is_separator(full[1])) {
    if (full.size() > 3 && (full[2] == L'.' || full[2] == L'?') && is_separator(full[3])) return full;  // device path
    // The prefix replaces the two leading separators: \\server\share becomes \\?\UNC\server\share.
    return L"\\\\?\\UNC\\" + full.substr(2);
  }
  return L"\\\\?\\" + full;
}

std::string error_text(unsigned long code) {
  wchar_t* buffer = nullptr;
  const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                 nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  // The system allocated the buffer, so the text is copied before LocalFree.
  std::wstring text = n && buffer ? std::wstring(buffer, n) : std::wstring();
  if (buffer) LocalFree(buffer);
  while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' ')) text.pop_back();
  if (text.empty()) text = L"Unknown error";
  return narrow(text) + " (os error " + std::to_string(code) + ")";
}

std::string last_error_text() { return error_text(GetLastError()); }

}  // namespace win32

std::string os_error_text(int code) { return win32::error_text(static_cast<unsigned long>(code)); }

}  // namespace platform
