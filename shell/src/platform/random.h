// Bytes from the operating system's cryptographic random generator.
#pragma once

#include <cstddef>

#include "platform/process.h"

namespace platform {

// Fills `size` bytes at `out`; the OS error text on failure.
Result<bool> random_bytes(void* out, std::size_t size);

}  // namespace platform
