#include <windows.h>
#include <winternl.h>

#include <algorithm>
#include <vector>

#include "platform/paths.h"
#include "platform/win32_text.h"

namespace fs = std::filesystem;

namespace platform {

using win32::api_path;
using win32::last_error_text;

namespace {

using Fail = Result<bool>;

// A handle that only names the file (no access), also for folders; with
// `follow` false a link or junction itself is opened.
HANDLE open_for_metadata(const std::wstring& path, bool follow) {
  DWORD flags = FILE_FLAG_BACKUP_SEMANTICS;
  if (!follow) flags |= FILE_FLAG_OPEN_REPARSE_POINT;
  return CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                     nullptr, OPEN_EXISTING, flags, nullptr);
}

bool delete_file(const std::wstring& path) {
  if (DeleteFileW(path.c_str())) return true;
  const DWORD error = GetLastError();
  // Read-only files refuse deletion until the attribute is cleared.
  const DWORD attrs = GetFileAttributesW(path.c_str());
  if (error == ERROR_ACCESS_DENIED && attrs != INVALID_FILE_ATTRIBUTES && (attrs & FILE_ATTRIBUTE_READONLY) &&
      SetFileAttributesW(path.c_str(), attrs & ~FILE_ATTRIBUTE_READONLY) && DeleteFileW(path.c_str()))
    return true;
  SetLastError(error);
  return false;
}

// `path` is in api_path form; the first failure's text lands in `error`.
void remove_entry(const std::wstring& path, DWORD attrs, std::string& error) {
  const auto note = [&] {
    if (error.empty()) error = last_error_text();
  };
  if (attrs & FILE_ATTRIBUTE_REPARSE_POINT) {
    // A junction or link: remove the entry itself.
    if (!((attrs & FILE_ATTRIBUTE_DIRECTORY) ? RemoveDirectoryW(path.c_str()) : delete_file(path))) note();
    return;
  }
  if (!(attrs & FILE_ATTRIBUTE_DIRECTORY)) {
    if (!delete_file(path)) note();
    return;
  }
  WIN32_FIND_DATAW data;
  const HANDLE find = FindFirstFileExW((path + L"\\*").c_str(), FindExInfoBasic, &data, FindExSearchNameMatch,
                                       nullptr, FIND_FIRST_EX_LARGE_FETCH);
  if (find == INVALID_HANDLE_VALUE) {
    note();
    return;
  }
  do {
    const std::wstring name = data.cFileName;
    if (name == L"." || name == L"..") continue;
    remove_entry(path + L"\\" + name, data.dwFileAttributes, error);
  } while (FindNextFileW(find, &data));
  FindClose(find);
  if (!RemoveDirectoryW(path.c_str())) note();
}

// The final path from the handle's object name ("\\??\\C:\\..."). Wine's
// GetFinalPathNameByHandleW fails for names longer than MAX_PATH.
std::optional<std::wstring> final_path_from_object_name(HANDLE h) {
  std::vector<char> buf(sizeof(OBJECT_NAME_INFORMATION) + 65536 * sizeof(wchar_t));
  ULONG len = 0;
  if (NtQueryObject(h, ObjectNameInformation, buf.data(), static_cast<ULONG>(buf.size()), &len) != 0)
    return std::nullopt;
  const auto* info = reinterpret_cast<const OBJECT_NAME_INFORMATION*>(buf.data());
  const std::wstring name(info->Name.Buffer, info->Name.Length / sizeof(wchar_t));
  if (name.rfind(L"\\??\\", 0) != 0) return std::nullopt;
  return L"\\\\?\\" + name.substr(4);
}

}  // namespace

fs::path path_from_utf8(std::string_view text) { return fs::path(win32::widen(text)); }

std::string path_to_utf8(const fs::path& path) { return win32::narrow(path.native()); }

Result<fs::path> canonical_path(const fs::path& path) {
  if (path_holds_nul(path)) return Result<fs::path>::failure(kNulRefused);
  using R = Result<fs::path>;
  if (path.empty()) return R::failure(win32::error_text(ERROR_FILE_NOT_FOUND));
  const HANDLE h = open_for_metadata(api_path(path), true);
  if (h == INVALID_HANDLE_VALUE) return R::failure(last_error_text());
  std::wstring buf(32768, L'\0');  // the longest path there is
  const DWORD n = GetFinalPathNameByHandleW(h, buf.data(), static_cast<DWORD>(buf.size()),
                                            FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  const DWORD error = GetLastError();
  std::optional<std::wstring> fallback;
  if (n == 0 && error == ERROR_MORE_DATA) fallback = final_path_from_object_name(h);
  CloseHandle(h);
  if (fallback) {
    buf = *fallback;
  } else if (n == 0 || n >= buf.size()) {
    return R::failure(win32::error_text(n == 0 ? error : ERROR_INSUFFICIENT_BUFFER));
  } else {
    buf.resize(n);
  }
  // Always the extended-length form, also where the system gave a plain one.
  if (buf.rfind(L"\\\\?\\", 0) != 0) {
    if (buf.rfind(L"\\\\", 0) == 0) buf = L"\\\\?\\UNC\\" + buf.substr(2);
    else buf = L"\\\\?\\" + buf;
  }
  return fs::path(buf);
}

bool exists(const fs::path& path) {
  const HANDLE h = open_for_metadata(api_path(path), true);
  if (h == INVALID_HANDLE_VALUE) return false;
  CloseHandle(h);
  return true;
}

bool is_link(const fs::path& path) {
  const DWORD attrs = GetFileAttributesW(api_path(path).c_str());
  return attrs != INVALID_FILE_ATTRIBUTES && (attrs & FILE_ATTRIBUTE_REPARSE_POINT);
}

bool is_directory(const fs::path& path) {
  const DWORD attrs = GetFileAttributesW(api_path(path).c_str());
  if (attrs == INVALID_FILE_ATTRIBUTES || !(attrs & FILE_ATTRIBUTE_DIRECTORY)) return false;
  if (!(attrs & FILE_ATTRIBUTE_REPARSE_POINT)) return true;
  // A junction or link to a folder: a folder when its target is one.
  const HANDLE h = open_for_metadata(api_path(path), true);
  if (h == INVALID_HANDLE_VALUE) return false;
  FILE_BASIC_INFO info{};
  const bool dir = GetFileInformationByHandleEx(h, FileBasicInfo, &info, sizeof info) &&
                   (info.FileAttributes & FILE_ATTRIBUTE_DIRECTORY);
  CloseHandle(h);
  return dir;
}

Result<bool> remove_tree(const fs::path& path) {
  const std::wstring p = api_path(path);
  const DWORD attrs = GetFileAttributesW(p.c_str());
  if (attrs == INVALID_FILE_ATTRIBUTES) return Fail::failure(last_error_text());
  std::string error;
  remove_entry(p, attrs, error);
  if (!error.empty()) return Fail::failure(error);
  return true;
}

Result<std::string> read_file_shared(const fs::path& path) {
  using R = Result<std::string>;
  const HANDLE h = CreateFileW(api_path(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                               nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return R::failure(last_error_text());
  // Read straight into a buffer of the file's size, one byte over so that
  // the end shows without a further round; a file that grows meanwhile
  // doubles it.
  LARGE_INTEGER size{};
  const std::size_t known = GetFileSizeEx(h, &size) && size.QuadPart > 0 ? static_cast<std::size_t>(size.QuadPart) : 0;
  std::string data(known + 1, '\0');
  std::size_t used = 0;
  for (;;) {
    if (used == data.size()) data.resize(data.size() * 2);
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(data.size() - used, 1u << 30));
    DWORD got = 0;
    if (!ReadFile(h, data.data() + used, want, &got, nullptr)) {
      const std::string text = last_error_text();
      CloseHandle(h);
      return R::failure(text);
    }
    if (got == 0) break;
    used += got;
  }
  CloseHandle(h);
  data.resize(used);
  return data;
}

Result<bool> rename_path(const fs::path& from, const fs::path& to) {
  if (!MoveFileExW(api_path(from).c_str(), api_path(to).c_str(), 0)) return Fail::failure(last_error_text());
  return true;
}

}  // namespace platform
