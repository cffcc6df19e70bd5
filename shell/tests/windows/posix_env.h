// setenv/unsetenv for test code written against POSIX, on the Windows C
// runtime. Values are UTF-8. The process environment (what the Win32 API
// reads) takes them as UTF-16, empty values included; the C runtime's copy
// cannot hold an empty value and drops the variable instead.
#pragma once

#include <windows.h>

#include <cstdlib>
#include <string>

inline std::wstring corvane_posix_env_wide(const char* s) {
  const int n = MultiByteToWideChar(CP_UTF8, 0, s, -1, nullptr, 0);
  std::wstring w(n > 0 ? static_cast<std::size_t>(n) : 1u, L'\0');
  if (n > 0) MultiByteToWideChar(CP_UTF8, 0, s, -1, w.data(), n);
  w.resize(w.size() - 1);
  return w;
}

inline int setenv(const char* name, const char* value, int overwrite) {
  if (!overwrite && std::getenv(name)) return 0;
  const std::wstring n = corvane_posix_env_wide(name), v = corvane_posix_env_wide(value);
  if (!v.empty()) _wputenv_s(n.c_str(), v.c_str());
  return SetEnvironmentVariableW(n.c_str(), v.c_str()) ? 0 : -1;
}

inline int unsetenv(const char* name) {
  const std::wstring n = corvane_posix_env_wide(name);
  _wputenv_s(n.c_str(), L"");
  return SetEnvironmentVariableW(n.c_str(), nullptr) ? 0 : -1;
}
