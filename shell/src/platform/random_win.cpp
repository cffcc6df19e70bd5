/*
 * Fills the buffer from the system-preferred BCrypt generator and turns a failing NTSTATUS into
 * Win32 error text.
 */
#include <windows.h>
#include <bcrypt.h>
#include <winternl.h>

#include <algorithm>

#include "platform/random.h"
#include "platform/win32_text.h"

namespace platform {

Result<bool> random_bytes(void* out, std::size_t size) {
  auto* p = static_cast<unsigned char*>(out);
  while (size > 0) {
    // BCryptGenRandom takes a 32-bit length, so larger buffers go in pieces of 1 GiB.
    const ULONG n = static_cast<ULONG>(std::min<std::size_t>(size, 1u << 30));
    const NTSTATUS status = BCryptGenRandom(nullptr, p, n, BCRYPT_USE_SYSTEM_PREFERRED_RNG);
    if (status != 0) return Result<bool>::failure(win32::error_text(RtlNtStatusToDosError(status)));
    p += n;
    size -= n;
  }
  return true;
}

}  // namespace platform
