#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <system_error>

#include "data_dir/data_dir.h"
#include "platform/file.h"
#include "platform/paths.h"
#include "platform/utf8.h"
#include "sidecar/supervisor.h"

namespace fs = std::filesystem;

namespace sidecar {
namespace {

constexpr std::uintmax_t kRotateAbove = 8 * 1024 * 1024;
constexpr std::size_t kReadBuffer = 8192;

// One per started backend whose log opened; shared by its two pumps.
struct SharedLog {
  explicit SharedLog(platform::AppendFile f) : file(std::move(f)) {}
  std::mutex mu;
  platform::AppendFile file;
};

// Appends "[tag] text\n" for one line (its LF already removed).
void format_line(std::string& out, std::string_view tag, std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  out += '[';
  out += tag;
  out += "] ";
  // Bytes that are not UTF-8 are logged as U+FFFD rather than ending the
  // pump, which would close the pipe under the backend's next write.
  if (platform::is_valid_utf8(line)) out += line;
  else out += platform::utf8_lossy(line);
  out += '\n';
}

// Copies the pipe's lines into the log (or drops them without a log) until
// the pipe ends. Every complete line read so far goes to the OS in one write
// under the lock, so lines of the two streams never mix.
// Copies the pipe's lines into the log (or drops them without a log) until
// the pipe ends. The complete lines of each read go to the OS at once, in
// one write under the lock, so lines of the two streams never mix.
void pump_backend_output(std::shared_ptr<SharedLog> log, platform::ReadPipe pipe, const std::string tag) {
  std::string pending;  // a line not yet ended
  std::string out;
  char buffer[kReadBuffer];
  for (;;) {
    const std::ptrdiff_t n = pipe.read(buffer, sizeof buffer);
    if (n <= 0) break;
    if (!log) continue;  // no log: read and discard, so the backend never blocks
    std::string_view chunk(buffer, static_cast<std::size_t>(n));
    for (;;) {
      const auto lf = chunk.find('\n');
      if (lf == std::string_view::npos) {
        pending.append(chunk);
        break;
      }
      if (pending.empty()) {
        format_line(out, tag, chunk.substr(0, lf));
      } else {
        pending.append(chunk.substr(0, lf));
        format_line(out, tag, pending);
        pending.clear();
      }
      chunk.remove_prefix(lf + 1);
    }
    if (!out.empty()) {
      std::lock_guard<std::mutex> lock(log->mu);
      log->file.write_all(out);
      out.clear();
    }
  }
  if (log && !pending.empty()) format_line(out, tag, pending);
  if (log && !out.empty()) {
    std::lock_guard<std::mutex> lock(log->mu);
    log->file.write_all(out);
  }
  pipe.close();
}

void start_pump(std::shared_ptr<SharedLog> log, std::optional<platform::ReadPipe>& slot, const std::string& tag) {
  if (!slot) return;
  platform::ReadPipe pipe = std::move(*slot);
  slot.reset();
  auto owned = std::make_shared<platform::ReadPipe>(std::move(pipe));
  try {
    spawn_counted("sidecar-" + tag, [log, owned, tag] { pump_backend_output(log, std::move(*owned), tag); });
  } catch (const std::system_error& e) {
    say(Stream::Err, "[sidecar] could not start the " + tag + " pump: " + e.what());
  }
}

std::uint64_t unix_ms_now() {
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
  return ms < 0 ? 0 : static_cast<std::uint64_t>(ms);
}

}  // namespace

std::optional<fs::path> backend_log_path() {
  if (const auto v = platform::env_utf8("CORVANE_SIDECAR_LOG")) return platform::path_from_utf8(*v);
  if (const auto data = data_dir::resolve_data_dir()) return *data / "logs" / "sidecar.log";
  return std::nullopt;
}

fs::path rotated_log_path(const fs::path& log) {
  fs::path p = log;
  p.replace_extension("log.1");
  return p;
}

void start_backend_log(platform::Child& child) {
  std::shared_ptr<SharedLog> log;
  if (const auto path = backend_log_path()) {
    std::error_code ec;
    if (path->has_parent_path()) fs::create_directories(path->parent_path(), ec);
    const auto size = fs::file_size(*path, ec);
    if (!ec && size > kRotateAbove) fs::rename(*path, rotated_log_path(*path), ec);
    auto file = platform::AppendFile::open(*path);
    if (file) {
      file->write_all("\n===== sidecar session start (pid " + std::to_string(child.pid()) + ", unix_ms " +
                      std::to_string(unix_ms_now()) + ") =====\n");
      log = std::make_shared<SharedLog>(std::move(*file));
    } else {
      say(Stream::Err, "[sidecar] could not open sidecar log " + platform::path_to_utf8(*path) + ": " + file.error());
    }
  }
  // Without a log the pumps still drain both pipes.
  start_pump(log, child.stdout_pipe, "out");
  start_pump(log, child.stderr_pipe, "err");
}

}  // namespace sidecar
