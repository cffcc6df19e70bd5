/*
 * Switches launch at sign-in through two registry values of the same name under the current user:
 * the Run value that starts the program and the approval value that can veto it. Enabling and
 * disabling change Run first and then clear the approval, and the query reads them in the same
 * order. A failed step returns its error text, and earlier steps stay in effect.
 */
#include <windows.h>

#include <vector>

#include "platform/autostart.h"
#include "platform/win32_text.h"

namespace platform::autostart {

namespace {

using Outcome = Result<bool>;

Outcome fail(LSTATUS status) { return Outcome::failure(win32::error_text(static_cast<unsigned long>(status))); }

// A missing key or value counts as success, so disabling twice works.
LSTATUS delete_value(const wchar_t* key, const std::wstring& name) {
  const LSTATUS s = RegDeleteKeyValueW(HKEY_CURRENT_USER, key, name.c_str());
  return s == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : s;
}

}  // namespace

Outcome enable(const std::string& name, const std::filesystem::path& exe) {
  // The quotes keep a path with spaces in one piece.
  const std::wstring value = L"\"" + exe.native() + L"\" --autostart";
  HKEY key = nullptr;
  LSTATUS s = RegCreateKeyExW(HKEY_CURRENT_USER, kRunKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr);
  if (s != ERROR_SUCCESS) return fail(s);
  // The size is in bytes and includes the terminating null.
  s = RegSetValueExW(key, win32::widen(name).c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                     static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(key);
  if (s != ERROR_SUCCESS) return fail(s);
  s = delete_value(kApprovedKey, win32::widen(name));
  if (s != ERROR_SUCCESS) return fail(s);
  return true;
}

Outcome disable(const std::string& name) {
  LSTATUS s = delete_value(kRunKey, win32::widen(name));
  if (s != ERROR_SUCCESS) return fail(s);
  s = delete_value(kApprovedKey, win32::widen(name));
  if (s != ERROR_SUCCESS) return fail(s);
  return true;
}

Outcome is_enabled(const std::string& name) {
  const std::wstring wname = win32::widen(name);
  // Only existence and type matter here, so no buffer is passed.
  LSTATUS s = RegGetValueW(HKEY_CURRENT_USER, kRunKey, wname.c_str(), RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND,
                           nullptr, nullptr, nullptr);
  if (s == ERROR_FILE_NOT_FOUND) return false;
  if (s != ERROR_SUCCESS) return fail(s);
  // StartupApproved: 12 bytes, the first even (2, 6) when approved, odd (3)
  // when the user switched the entry off.
  std::vector<BYTE> data(64);
  DWORD size = static_cast<DWORD>(data.size());
  s = RegGetValueW(HKEY_CURRENT_USER, kApprovedKey, wname.c_str(), RRF_RT_REG_BINARY, nullptr, data.data(), &size);
  if (s == ERROR_FILE_NOT_FOUND) return true;
  if (s != ERROR_SUCCESS) return fail(s);
  // 3 & 1 is 1, so disabled; 2 & 1 is 0, so enabled. Empty data counts as enabled.
  return size == 0 || (data[0] & 1) == 0;
}

}  // namespace platform::autostart
