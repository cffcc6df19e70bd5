/*
 * Writes files and creates folders on Linux with plain POSIX calls. Appending and replacing each
 * open their own descriptor and hand it to one shared loop, which repeats write until all bytes
 * are out, so short writes and interrupting signals stay hidden from callers. Failures come back
 * as false, or as the errno text when opening for append.
 */
#if defined(__linux__)

#include "platform/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

Result<AppendFile> AppendFile::open(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return Result<AppendFile>::failure(os_error_text(errno));
  return AppendFile(fd);
}

AppendFile& AppendFile::operator=(AppendFile&& o) noexcept {
  if (this != &o) {
    if (handle_ != -1) ::close(static_cast<int>(handle_));
    handle_ = std::exchange(o.handle_, -1);
  }
  return *this;
}

AppendFile::~AppendFile() {
  if (handle_ != -1) ::close(static_cast<int>(handle_));
}

namespace {

bool write_fd(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    // After a short write the loop goes on with the rest: 4 of 10 bytes written leaves 6 for the
    // next round.
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

bool AppendFile::write_all(std::string_view bytes) { return write_fd(static_cast<int>(handle_), bytes); }

bool create_private_directories(const std::filesystem::path& dir) {
  std::error_code ec;
  if (dir.empty() || std::filesystem::is_directory(dir, ec)) return !dir.empty();
  const std::filesystem::path parent = dir.parent_path();
  if (!parent.empty() && parent != dir && !create_private_directories(parent)) return false;
  if (::mkdir(dir.c_str(), 0700) == 0) return true;
  // Another process may have made the folder since the check above; EEXIST counts as success only
  // when a folder, not a file, has the name.
  return errno == EEXIST && std::filesystem::is_directory(dir, ec);
}

bool write_private_file(const std::filesystem::path& path, std::string_view bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  const bool written = write_fd(fd, bytes);
  // close stands first so that it runs even when the write failed.
  return ::close(fd) == 0 && written;
}

}  // namespace platform

#endif  // __linux__
