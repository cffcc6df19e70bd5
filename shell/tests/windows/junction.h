// Test helpers: junctions (mount points) and long paths made with the wide
// API, which std::filesystem under MinGW cannot do.
#pragma once

#include <windows.h>
#include <winioctl.h>

#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/win32_text.h"
#include "support/testing.h"

namespace win_test {

inline bool under_wine() {
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

// Wine 8 has no junctions, but shows a host symbolic link to a folder as one
// (a folder with FILE_ATTRIBUTE_REPARSE_POINT that opens its target). Wine
// starts host programs, so /bin/ln makes it.
inline void make_host_link(const std::wstring& link, const std::wstring& target) {
  // Relative, because Wine does not follow host links through its dosdevices.
  const auto strip = [](const std::wstring& p) { return p.rfind(L"\\\\?\\", 0) == 0 ? p.substr(4) : p; };
  std::wstring rel =
      std::filesystem::path(strip(target)).lexically_relative(std::filesystem::path(strip(link)).parent_path()).native();
  for (auto& c : rel)
    if (c == L'\\') c = L'/';
  std::wstring line = L"ln -s \"" + rel + L"\" \"" + std::filesystem::path(strip(link)).filename().native() + L"\"";
  const std::wstring dir = std::filesystem::path(strip(link)).parent_path().native();
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(L"Z:\\bin\\ln", line.data(), nullptr, nullptr, FALSE, 0, nullptr, dir.c_str(), &si, &pi))
    throw std::runtime_error("could not start /bin/ln");
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  // Wine does not wait for host processes: watch for the link instead.
  const bool made = testing_support::wait_until([&] {
    const DWORD attrs = GetFileAttributesW(link.c_str());
    return attrs != INVALID_FILE_ATTRIBUTES && (attrs & FILE_ATTRIBUTE_REPARSE_POINT);
  });
  if (!made) throw std::runtime_error("ln failed");
}

// Removes a junction (or, under Wine, the host link standing in for one).
inline void remove_junction(const std::filesystem::path& link) {
  const std::wstring l = platform::win32::api_path(link);
  if (GetFileAttributesW(l.c_str()) == INVALID_FILE_ATTRIBUTES || RemoveDirectoryW(l.c_str()) || !under_wine()) return;
  std::wstring line = L"rm -f \"" + link.filename().native() + L"\"";
  const std::wstring dir = std::filesystem::path(l.rfind(L"\\\\?\\", 0) == 0 ? l.substr(4) : l).parent_path().native();
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(L"Z:\\bin\\rm", line.data(), nullptr, nullptr, FALSE, 0, nullptr, dir.c_str(), &si, &pi)) return;
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  testing_support::wait_until([&] { return GetFileAttributesW(l.c_str()) == INVALID_FILE_ATTRIBUTES; });
}

// `link` becomes a new junction to the folder `target` (absolute).
inline void make_junction(const std::filesystem::path& link, const std::filesystem::path& target) {
  const std::wstring l = platform::win32::api_path(link);
  if (!CreateDirectoryW(l.c_str(), nullptr)) throw std::runtime_error("CreateDirectoryW failed");
  std::wstring t = platform::win32::api_path(target);
  if (t.rfind(L"\\\\?\\", 0) == 0) t = t.substr(4);
  const std::wstring substitute = L"\\??\\" + t;
  // REPARSE_DATA_BUFFER with its MountPointReparseBuffer.
  const std::size_t names = (substitute.size() + 1 + t.size() + 1) * sizeof(wchar_t);
  std::vector<char> buf(8 + 8 + names, 0);
  auto put16 = [&](std::size_t at, std::size_t v) {
    const WORD w = static_cast<WORD>(v);
    std::memcpy(buf.data() + at, &w, sizeof w);
  };
  const DWORD tag = IO_REPARSE_TAG_MOUNT_POINT;
  std::memcpy(buf.data(), &tag, sizeof tag);
  put16(4, 8 + names);                                            // ReparseDataLength
  put16(8, 0);                                                    // SubstituteNameOffset
  put16(10, substitute.size() * sizeof(wchar_t));                 // SubstituteNameLength
  put16(12, (substitute.size() + 1) * sizeof(wchar_t));           // PrintNameOffset
  put16(14, t.size() * sizeof(wchar_t));                          // PrintNameLength
  std::memcpy(buf.data() + 16, substitute.c_str(), substitute.size() * sizeof(wchar_t));
  std::memcpy(buf.data() + 16 + (substitute.size() + 1) * sizeof(wchar_t), t.c_str(), t.size() * sizeof(wchar_t));
  const HANDLE h = CreateFileW(l.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                               FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (h == INVALID_HANDLE_VALUE) throw std::runtime_error("open junction failed");
  DWORD done = 0;
  const BOOL ok = DeviceIoControl(h, FSCTL_SET_REPARSE_POINT, buf.data(), static_cast<DWORD>(buf.size()), nullptr, 0,
                                  &done, nullptr);
  const std::string error = platform::win32::last_error_text();
  CloseHandle(h);
  if (ok) return;
  if (!under_wine()) throw std::runtime_error("FSCTL_SET_REPARSE_POINT failed: " + error);
  RemoveDirectoryW(l.c_str());
  make_host_link(l, t);
}

// Creates the folder and its parents, however long the path.
inline void make_dirs(const std::filesystem::path& dir) {
  const std::wstring full = platform::win32::api_path(dir);
  // Skip the prefix and the drive, then create each level.
  std::size_t pos = full.rfind(L"\\\\?\\", 0) == 0 ? 7 : 3;
  while (pos != std::wstring::npos) {
    pos = full.find(L'\\', pos + 1);
    const std::wstring level = std::wstring(L"\\\\?\\") +
                               (full.rfind(L"\\\\?\\", 0) == 0 ? full.substr(4, pos == std::wstring::npos ? pos : pos - 4)
                                                               : full.substr(0, pos));
    if (!CreateDirectoryW(level.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
      throw std::runtime_error("CreateDirectoryW failed: " + platform::win32::last_error_text());
  }
}

inline void write_file(const std::filesystem::path& path, const std::string& content) {
  const HANDLE h = CreateFileW(platform::win32::api_path(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) throw std::runtime_error("CreateFileW failed: " + platform::win32::last_error_text());
  DWORD done = 0;
  WriteFile(h, content.data(), static_cast<DWORD>(content.size()), &done, nullptr);
  CloseHandle(h);
}

inline bool exists(const std::filesystem::path& path) {
  return GetFileAttributesW(platform::win32::api_path(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// A folder name of `n` characters, non-ASCII included.
inline std::wstring long_name(std::size_t n) {
  std::wstring s = L"\u00e9\u65e5";
  while (s.size() < n) s += L'x';
  return s;
}

// A junction removed at the end of the scope, so that nothing that cleans
// up after it (std::filesystem::remove_all follows junctions) goes through it.
class ScopedJunction {
 public:
  ScopedJunction(std::filesystem::path link, const std::filesystem::path& target) : link_(std::move(link)) {
    make_junction(link_, target);
  }
  ~ScopedJunction() { remove_junction(link_); }
  ScopedJunction(const ScopedJunction&) = delete;
  ScopedJunction& operator=(const ScopedJunction&) = delete;

 private:
  std::filesystem::path link_;
};

}  // namespace win_test
