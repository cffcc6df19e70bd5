#include "main/panic_log.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <utility>

#include "data_dir/data_dir.h"
#include "platform/file.h"

namespace fs = std::filesystem;

namespace shell {
namespace {

void print_cannot_write() {
  static constexpr char kLine[] =
      "[shell-panic-hook] could not write shell_panic.log; original panic follows\n";
  std::fwrite(kLine, 1, sizeof kLine - 1, stderr);
  std::fflush(stderr);
}

// Appends the record; false when the file cannot be opened.
bool append_record(const runtime::PanicInfo& info) {
  auto dir = data_dir::resolve_data_dir();
  if (!dir) return false;
  fs::path logs = *dir / "logs";
  platform::create_private_directories(logs);
  fs::path file = logs / "shell_panic.log";
  auto out = platform::AppendFile::open(file);
  if (!out) return false;
  std::string record = format_panic_record(info, std::chrono::system_clock::now(),
                                           runtime::capture_backtrace());
  out->write_all(record);  // a failed write leaves what was written
  return true;
}

}  // namespace

std::string format_panic_record(const runtime::PanicInfo& info,
                                std::chrono::system_clock::time_point now,
                                std::string_view backtrace) {
  auto secs = std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch()).count();
  if (now.time_since_epoch().count() < 0) secs = 0;
  std::string record = "=== panic at unix=" + std::to_string(secs) + " location=" + info.file +
                       ":" + std::to_string(info.line) + ":" + std::to_string(info.column) +
                       " ===\n";
  record += info.message.value_or("<unrecognized panic payload>");
  record += "\n--- backtrace ---\n";
  record += backtrace;
  // The backtrace ends with its own line feed; the record ends with a blank line.
  if (backtrace.empty() || backtrace.back() != '\n') record += '\n';
  record += '\n';
  return record;
}

void write_panic_log(const runtime::PanicInfo& info, const runtime::PanicHook& held) {
  bool written = false;
  try {
    written = append_record(info);
  } catch (...) {
    // Out of memory or the like: the chain must go on.
  }
  if (!written) print_cannot_write();
  if (held) held(info);
}

runtime::PanicHook make_panic_log_hook(runtime::PanicHook previous) {
  return [previous = std::move(previous)](const runtime::PanicInfo& info) {
    write_panic_log(info, previous);
  };
}

}  // namespace shell
