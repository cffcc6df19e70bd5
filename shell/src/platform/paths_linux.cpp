/*
 * Implements the path functions for Linux on std::filesystem and POSIX calls. Operations that can
 * fail return the OS error text in a Result, while the yes-or-no queries drop their error code and
 * answer false.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/paths.h"
#include "platform/utf8.h"

namespace fs = std::filesystem;

namespace platform {

fs::path path_from_utf8(std::string_view text) { return fs::path(std::string(text)); }

std::string path_to_utf8(const fs::path& path) { return utf8_lossy(path.string()); }

Result<fs::path> canonical_path(const fs::path& path) {
  if (path_holds_nul(path)) return Result<fs::path>::failure(kNulRefused);
  std::error_code ec;
  fs::path p = fs::canonical(path, ec);
  if (ec) return Result<fs::path>::failure(os_error_text(ec.value()));
  return p;
}

bool exists(const fs::path& path) {
  std::error_code ec;
  return fs::exists(path, ec);
}

bool is_link(const fs::path& path) {
  std::error_code ec;
  // symlink_status looks at the entry itself, so a dangling link still counts as one.
  return fs::is_symlink(fs::symlink_status(path, ec));
}

bool is_directory(const fs::path& path) {
  std::error_code ec;
  return fs::is_directory(path, ec);
}

Result<bool> remove_tree(const fs::path& path) {
  std::error_code ec;
  fs::remove_all(path, ec);  // does not follow links
  if (ec) return Result<bool>::failure(os_error_text(ec.value()));
  return true;
}

Result<std::string> read_file_shared(const fs::path& path) {
  using R = Result<std::string>;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return R::failure(os_error_text(errno));
  // Read straight into a buffer of the file's size, one byte over so that
  // the end shows without a further round; a file that grows meanwhile
  // doubles it.
  struct stat st {};
  // A file that reports no size, as many under /proc do, starts with a 1-byte buffer that grows to
  // 2, 4, 8 and so on.
  const std::size_t size = ::fstat(fd, &st) == 0 && st.st_size > 0 ? static_cast<std::size_t>(st.st_size) : 0;
  std::string data(size + 1, '\0');
  std::size_t used = 0;
  for (;;) {
    // This must come before the read: with a full buffer read would be asked for 0 bytes, return 0
    // and pass for the end of the file.
    if (used == data.size()) data.resize(data.size() * 2);
    const ssize_t n = ::read(fd, data.data() + used, data.size() - used);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // Saved first because close may overwrite errno.
      const int e = errno;
      ::close(fd);
      return R::failure(os_error_text(e));  // a folder: EISDIR
    }
    if (n == 0) break;
    used += static_cast<std::size_t>(n);
  }
  ::close(fd);
  data.resize(used);
  return data;
}

Result<bool> rename_path(const fs::path& from, const fs::path& to) {
  if (std::rename(from.c_str(), to.c_str()) != 0) return Result<bool>::failure(os_error_text(errno));
  return true;
}

}  // namespace platform
