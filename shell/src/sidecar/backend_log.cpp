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
// Output gathered from input that was already waiting goes out in one write
// once the pipe is empty or this much has come together.
constexpr std::size_t kWriteBatch = 64 * 1024;

// One per started backend whose log opened; shared by its two pumps.
struct SharedLog {
  explicit SharedLog(platform::AppendFile f) : file(std::move(f)) {}
  std::mutex mu;
  platform::AppendFile file;
};

bool is_continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Copies the pipe's lines into the log (or drops them without a log) until
// the pipe ends. Whatever the pipe already holds is read before the lines go
// to the OS, in one write under the lock, so lines of the two streams never
// mix and no line waits for the backend's next output.
void pump_backend_output(std::shared_ptr<SharedLog> log, platform::ReadPipe pipe, const std::string tag) {
  LogLineWriter lines(tag);
  std::string out;
  out.reserve(kWriteBatch + 2 * kReadBuffer);
  char buffer[kReadBuffer];
  bool open = true;
  while (open) {
    std::ptrdiff_t n = pipe.read(buffer, sizeof buffer);
    if (n <= 0) break;
    if (!log) continue;  // no log: read and discard, so the backend never blocks
    for (;;) {
      lines.feed(std::string_view(buffer, static_cast<std::size_t>(n)), out);
      if (out.size() >= kWriteBatch) break;
      n = pipe.read_waiting(buffer, sizeof buffer);
      if (n == platform::ReadPipe::kNothingWaiting) break;
      if (n <= 0) {
        open = false;
        break;
      }
    }
    if (!open) lines.finish(out);
    if (!out.empty()) {
      std::lock_guard<std::mutex> lock(log->mu);
      log->file.write_all(out);
      out.clear();
    }
  }
  if (log && open) {
    lines.finish(out);
    if (!out.empty()) {
      std::lock_guard<std::mutex> lock(log->mu);
      log->file.write_all(out);
    }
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

LogLineWriter::LogLineWriter(std::string_view tag) {
  prefix_ += '[';
  prefix_ += tag;
  prefix_ += "] ";
}

void LogLineWriter::line(std::string_view text, std::string& out, bool valid) {
  // Bytes that are not UTF-8 are logged as U+FFFD rather than ending the
  // pump, which would close the pipe under the backend's next write.
  if (!valid && !platform::is_valid_utf8(text)) {
    out += prefix_;
    out += platform::utf8_lossy(text);
    out += '\n';
    return;
  }
  const std::size_t at = out.size();
  out.resize(at + prefix_.size() + text.size() + 1);
  char* p = out.data() + at;
  std::memcpy(p, prefix_.data(), prefix_.size());
  if (!text.empty()) std::memcpy(p + prefix_.size(), text.data(), text.size());
  p[prefix_.size() + text.size()] = '\n';
}

// Logs whole pieces of an overlong pending line, each cut where a character
// begins (when one begins in its last three bytes).
void LogLineWriter::spill_pending(std::string& out) {
  std::size_t start = 0;
  while (pending_.size() - start > kMaxLogLine) {
    std::size_t cut = start + kMaxLogLine;
    for (int back = 0; back < 3 && is_continuation(pending_[cut]); ++back) --cut;
    if (is_continuation(pending_[cut])) cut = start + kMaxLogLine;
    line(std::string_view(pending_).substr(start, cut - start), out);
    start = cut;
  }
  pending_.erase(0, start);
}

void LogLineWriter::feed(std::string_view bytes, std::string& out) {
  if (bytes.empty()) return;
  if (held_cr_ != HeldCr::None) {
    // The "\r" that ended the last bytes was half of a "\r\n"?
    if (bytes.front() == '\n') {
      bytes.remove_prefix(1);
      if (held_cr_ == HeldCr::EndsEmpty) line({}, out, true);
    }
    held_cr_ = HeldCr::None;
  }
  // Cut at ASCII line ends, valid text gives valid lines: one check for all.
  const bool valid = platform::is_valid_utf8(bytes);
  const char* p = bytes.data();
  const char* const end = p + bytes.size();
  // The next "\n" and "\r", each searched for once per pass over the bytes.
  const char* lf = nullptr;
  const char* cr = nullptr;
  while (p < end) {
    if (!lf || lf < p) lf = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
    if (!lf) lf = end;
    if (!cr || cr < p) cr = static_cast<const char*>(std::memchr(p, '\r', static_cast<std::size_t>(end - p)));
    if (!cr) cr = end;
    const char* eol = lf < cr ? lf : cr;
    if (eol == end) {
      pending_.append(p, static_cast<std::size_t>(end - p));
      if (pending_.size() > kMaxLogLine) spill_pending(out);
      return;
    }
    const std::string_view text(p, static_cast<std::size_t>(eol - p));
    const bool cr_last = *eol == '\r' && eol + 1 == end;
    if (pending_.empty() && text.empty() && *eol == '\r' && (cr_last || eol[1] != '\n')) {
      // A carriage return before the first text of a line ends nothing, unless
      // a "\n" follows in the next bytes.
      if (cr_last) held_cr_ = HeldCr::EndsEmpty;
    } else if (pending_.empty()) {
      line(text, out, valid);
    } else {
      pending_.append(text);
      spill_pending(out);
      line(pending_, out);
      pending_.clear();
    }
    p = eol + 1;
    if (*eol == '\r') {
      if (p == end && held_cr_ == HeldCr::None) held_cr_ = HeldCr::EndedLine;
      else if (p < end && *p == '\n') ++p;
    }
  }
}

void LogLineWriter::finish(std::string& out) {
  if (!pending_.empty()) line(pending_, out);
  pending_.clear();
  held_cr_ = HeldCr::None;
}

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
    if (path->has_parent_path()) platform::create_private_directories(path->parent_path());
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
