#include <windows.h>

#include "platform/file.h"
#include "platform/win32_text.h"

namespace platform {

Result<AppendFile> AppendFile::open(const std::filesystem::path& path) {
  // FILE_APPEND_DATA alone: every write lands at the end, also when others
  // write meanwhile. Readers, writers, renamers and deleters may share it.
  const HANDLE h = CreateFileW(win32::api_path(path).c_str(), FILE_APPEND_DATA | SYNCHRONIZE,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return Result<AppendFile>::failure(win32::last_error_text());
  return AppendFile(reinterpret_cast<std::intptr_t>(h));
}

AppendFile& AppendFile::operator=(AppendFile&& o) noexcept {
  if (this != &o) {
    if (handle_ != -1) CloseHandle(reinterpret_cast<HANDLE>(handle_));
    handle_ = std::exchange(o.handle_, -1);
  }
  return *this;
}

AppendFile::~AppendFile() {
  if (handle_ != -1) CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

namespace {

bool write_handle(HANDLE h, std::string_view bytes) {
  while (!bytes.empty()) {
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
    DWORD done = 0;
    if (!WriteFile(h, bytes.data(), want, &done, nullptr) || done == 0) return false;
    bytes.remove_prefix(done);
  }
  return true;
}

}  // namespace

bool AppendFile::write_all(std::string_view bytes) { return write_handle(reinterpret_cast<HANDLE>(handle_), bytes); }

// Folders and files under the user's profile take its access list, which
// already keeps other users out.
bool create_private_directories(const std::filesystem::path& dir) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  return std::filesystem::is_directory(dir, ec);
}

bool write_private_file(const std::filesystem::path& path, std::string_view bytes) {
  const HANDLE h = CreateFileW(win32::api_path(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                               nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  const bool written = write_handle(h, bytes);
  return CloseHandle(h) && written;
}

}  // namespace platform
