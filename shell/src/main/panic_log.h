// The panic-log hook: appends every panic to logs/shell_panic.log in the data
// directory, then hands the panic on.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "runtime/panic.h"

namespace shell {

// A hook that runs write_panic_log holding `previous`.
runtime::PanicHook make_panic_log_hook(runtime::PanicHook previous);

// Appends the panic's record to the panic log, or prints one line on
// standard error when there is no data directory or the file cannot be
// opened; then always calls `held` with the same panic.
void write_panic_log(const runtime::PanicInfo& info, const runtime::PanicHook& held);

// One record: header line, message, backtrace, blank line.
std::string format_panic_record(const runtime::PanicInfo& info,
                                std::chrono::system_clock::time_point now,
                                std::string_view backtrace);

}  // namespace shell
