/*
 * Fills the buffer from getrandom in a loop, because one call may return fewer bytes than asked or
 * be interrupted by a signal.
 */
#include <sys/random.h>

#include <cerrno>

#include "platform/random.h"

namespace platform {

Result<bool> random_bytes(void* out, std::size_t size) {
  auto* p = static_cast<unsigned char*>(out);
  while (size > 0) {
    const ssize_t n = ::getrandom(p, size, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      return Result<bool>::failure(os_error_text(errno));
    }
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace platform
