// The supervisor's parts and shared state, for the module itself and its
// tests. Other modules use sidecar/sidecar.h.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "desktop/app.h"
#include "platform/process.h"
#include "sidecar/sidecar.h"

namespace sidecar {

// ---- Shared state. ----

// The backend process slot ("backend mutex" in messages). The lock is held
// only for one store, poll or take, never while waiting.
struct BackendSlot {
  std::mutex mu;
  std::optional<platform::Child> child;
};
BackendSlot& backend_slot();

// Puts a started backend into the backend job, creating the job on first use.
void assign_to_backend_job(platform::Child& child);
// The backend job when it has been created; never creates it.
platform::ProcessJob* existing_backend_job();

struct BackendStatus {
  enum class Kind { Running, Exited, NotStarted };
  Kind kind = Kind::NotStarted;
  std::int32_t code = 0;  // when Exited
};

// Polls the slot's child without taking it. Error: "try_wait: ...".
platform::Result<BackendStatus> backend_try_wait();

// ---- Launch. ----

void run_backend_supervisor(desktop::AppPtr app, std::optional<std::filesystem::path> resource_dir);

// corvane-sidecar.exe, else corvane-sidecar, in the folder.
std::optional<std::filesystem::path> find_backend_binary(const std::filesystem::path& folder);

// The packaged backend: CORVANE_SIDECAR_BIN, then binaries/corvane-sidecar
// under the resource and executable folders, then the names beside the
// executable.
std::optional<std::filesystem::path> find_packaged_backend(const std::optional<std::filesystem::path>& resource_dir,
                                                           const std::optional<std::filesystem::path>& exe_dir);

// The development backend folder: BACKEND_PATH, else a BACKEND folder holding
// src/main_fastapi.py, searched upwards from each start folder.
std::optional<std::filesystem::path> find_backend_folder(const std::optional<std::filesystem::path>& exe_dir,
                                                         const std::optional<std::filesystem::path>& cwd);

// ---- Log. ----

void start_backend_log(platform::Child& child);

// The longest line the log takes whole; longer ones are cut into pieces.
inline constexpr std::size_t kMaxLogLine = 64 * 1024;

// Cuts one output stream into log lines "[tag] text\n". A line ends at "\n",
// "\r\n" or a lone "\r" (progress bars); a line longer than kMaxLogLine is
// cut at a character boundary, so nothing waits without limit; bytes that
// are not UTF-8 become U+FFFD.
class LogLineWriter {
 public:
  explicit LogLineWriter(std::string_view tag);
  // Appends the lines that `bytes` complete to `out`.
  void feed(std::string_view bytes, std::string& out);
  // Appends the unended last line, if any, to `out`.
  void finish(std::string& out);

 private:
  void line(std::string_view text, std::string& out, bool valid = false);
  void spill_pending(std::string& out);
  std::string prefix_;
  std::string pending_;  // the start of a line not yet ended
  // The bytes so far ended with "\r": a "\n" next belongs to it. It ended a
  // line, or ends an empty one only when that "\n" follows.
  enum class HeldCr { None, EndedLine, EndsEmpty };
  HeldCr held_cr_ = HeldCr::None;
};

// ---- Readiness. ----

// Success (none) when the backend accepts a connection on 127.0.0.1:port
// within the budget; otherwise the error text. A listener of another process
// on the port is not the backend.
std::optional<std::string> wait_for_backend_port(std::uint16_t port, std::chrono::seconds budget);

// Chooses the budget, waits, and reports the outcome as events. True, with
// nothing reported, when the backend ended because another process took its
// port after the port choice and `may_relaunch` allows a new launch.
bool boot_wait(const desktop::AppPtr& app, std::uint16_t port, bool may_relaunch);

std::string backend_starting_text(std::chrono::seconds budget);

// ---- Sweep. ----

std::filesystem::path sweep_root();
// Removes the stale extraction folders directly under `root`; the count.
int sweep_stale_extractions_in(const std::filesystem::path& root, std::chrono::system_clock::time_point now);

// ---- Messages and test seams. ----

enum class Stream { Out, Err };
// Writes one line (a line feed is added) to standard output or error.
void say(Stream stream, const std::string& line);

namespace testing {

using MessageSink = std::function<void(Stream, const std::string&)>;
// Replaces the standard streams for say(); an empty function restores them.
void set_message_sink(MessageSink sink);

// The long waits, shortened by tests.
struct Timings {
  std::chrono::seconds known_version_budget{45};
  std::chrono::seconds new_version_budget{120};
  std::chrono::seconds extended_budget{180};
  std::chrono::milliseconds monitor_interval{2000};
  std::chrono::seconds shutdown_deadline{30};
};
void set_timings(const Timings& t);
Timings timings();

// The port tried first (8080).
void set_preferred_port(std::uint16_t port);
std::uint16_t preferred_port();

// Stand-ins for the running executable's folder and the working directory
// in the launch's searches (none: absent); reset restores the real ones.
void set_launch_folders(std::optional<std::filesystem::path> exe_dir, std::optional<std::filesystem::path> cwd);
void reset_launch_folders();

// Supervisor, monitor and pump threads still running.
int active_threads();

// How many times the backend monitor has looked at the process.
int monitor_polls();

}  // namespace testing

// Starts a detached helper thread, counted while it runs. Throws
// std::system_error when the OS refuses the thread.
void spawn_counted(const std::string& name, std::function<void()> body);

namespace detail {
void count_monitor_poll();
void exchange_recorded_port(std::uint16_t port);
void exchange_ready_port(std::uint16_t port);
}  // namespace detail

}  // namespace sidecar
