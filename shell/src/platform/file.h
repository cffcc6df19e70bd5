// Files the shell appends to while others read, rename or delete them, and
// the data folder's files, which only their user may read.
#pragma once

#include <filesystem>
#include <string_view>
#include <utility>

#include "platform/process.h"

namespace platform {

// A file opened for appending without a buffer of our own: every write goes
// to the OS at once. Others may read, write, rename and delete it while it
// is open. Created readable by its user only (POSIX 0600). Move-only.
class AppendFile {
 public:
  static Result<AppendFile> open(const std::filesystem::path& path);
  AppendFile(AppendFile&& o) noexcept : handle_(std::exchange(o.handle_, -1)) {}
  AppendFile& operator=(AppendFile&& o) noexcept;
  AppendFile(const AppendFile&) = delete;
  AppendFile& operator=(const AppendFile&) = delete;
  ~AppendFile();

  // Writes all bytes in one call where the OS allows; false on failure.
  bool write_all(std::string_view bytes);

 private:
  explicit AppendFile(std::intptr_t handle) : handle_(handle) {}
  std::intptr_t handle_ = -1;
};

// Creates the folder and its missing parents. On POSIX each folder it
// creates is its user's only (0700); existing folders keep their modes.
// True when the folder exists afterwards.
bool create_private_directories(const std::filesystem::path& dir);

// Replaces the file's content, creating it readable by its user only (POSIX
// 0600) when it is missing. False on failure.
bool write_private_file(const std::filesystem::path& path, std::string_view bytes);

}  // namespace platform
