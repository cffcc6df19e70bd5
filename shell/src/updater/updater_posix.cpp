// The install on POSIX: a new file beside the target, renamed over it.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "updater/updater.h"

namespace updater {

namespace {

std::string os_error(const std::string& what, int err) {
  return what + ": " + std::strerror(err) + " (os error " + std::to_string(err) + ")";
}

}  // namespace

Outcome<bool> install(const std::string& data, const std::filesystem::path& target_in) {
  using R = Outcome<bool>;
  namespace fs = std::filesystem;
  std::error_code ec;
  // Resolving a link first makes the rename replace the file it names instead of the link itself.
  fs::path target = fs::is_symlink(target_in, ec) ? fs::canonical(target_in, ec) : target_in;
  if (ec) return R::fail(os_error("cannot resolve " + target_in.string(), ec.value()));
  mode_t mode = 0755;
  struct stat st{};
  // Keeps the twelve mode bits, setuid, setgid and sticky included. They are applied later with
  // fchmod because mkstemp creates its file as 0600.
  if (::stat(target.c_str(), &st) == 0) mode = st.st_mode & 07777;

  // The new file sits in the target's own folder because rename cannot cross file systems.
  std::string tmp = (target.parent_path() / ("." + target.filename().string() + ".update-XXXXXX")).string();
  const int fd = ::mkstemp(tmp.data());
  if (fd < 0) return R::fail(os_error("cannot create the new program file in " + target.parent_path().string(), errno));
  auto fail = [&](const std::string& what) {
    // Saved first, since close and unlink may overwrite errno.
    const int err = errno;
    ::close(fd);
    ::unlink(tmp.c_str());
    return R::fail(os_error(what, err));
  };
  for (std::size_t done = 0; done < data.size();) {
    const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    // A signal may interrupt a write, and a write may take only part of the data; both cases carry
    // on from done.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return fail("cannot write the new program file " + tmp);
    done += static_cast<std::size_t>(n);
  }
  if (::fchmod(fd, mode) != 0) return fail("cannot set the permissions of " + tmp);
  // Flushed before the rename, so a crash cannot leave the program's name on unwritten data.
  if (::fsync(fd) != 0) return fail("cannot flush " + tmp);
  if (::close(fd) != 0) {
    const int err = errno;
    ::unlink(tmp.c_str());
    return R::fail(os_error("cannot close " + tmp, err));
  }
  if (::rename(tmp.c_str(), target.c_str()) != 0) {
    const int err = errno;
    ::unlink(tmp.c_str());
    return R::fail(os_error("cannot replace " + target.string(), err));
  }
  // Syncing the folder makes the rename itself durable. Errors are ignored because the new file is
  // already in place.
  if (const int dir = ::open(target.parent_path().c_str(), O_RDONLY | O_DIRECTORY); dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return R{true, {}};
}

}  // namespace updater
