/*
 * Keeps the process-wide state that the launch, monitor and shutdown code share, and gives access
 * to it from any thread. Ports, counters and the job pointer are atomics read without a lock,
 * while the backend slot, the timings and the message sink each have a mutex. Messages go through
 * one function that writes to the sink if one is set, else to the standard streams.
 */
#include <cstdio>
#include <mutex>

#include "runtime/panic.h"
#include "sidecar/supervisor.h"

namespace sidecar {
namespace {

std::atomic<std::uint16_t> g_recorded_port{0};
std::atomic<std::uint16_t> g_ready_port{0};
std::atomic<std::uint16_t> g_preferred_port{8080};
std::atomic<int> g_active_threads{0};
std::atomic<int> g_monitor_polls{0};

std::mutex& timings_mutex() {
  static std::mutex mu;
  return mu;
}
testing::Timings& timings_value() {
  static testing::Timings t;
  return t;
}

std::mutex& sink_mutex() {
  static std::mutex mu;
  return mu;
}
testing::MessageSink& sink() {
  static testing::MessageSink s;
  return s;
}

std::once_flag g_job_once;
std::atomic<platform::ProcessJob*> g_job{nullptr};  // never closed: it ends with the process

}  // namespace

BackendSlot& backend_slot() {
  static BackendSlot slot;
  return slot;
}

std::uint16_t recorded_backend_port() { return g_recorded_port.load(); }
std::uint16_t ready_backend_port() { return g_ready_port.load(); }

namespace detail {
void exchange_recorded_port(std::uint16_t port) { g_recorded_port.exchange(port); }
void exchange_ready_port(std::uint16_t port) { g_ready_port.exchange(port); }
void count_monitor_poll() { g_monitor_polls.fetch_add(1); }
}  // namespace detail

// Creation is tried once per process. If it fails, the message appears once, and later calls find
// a null job and return, leaving their child outside any job.
void assign_to_backend_job(platform::Child& child) {
  std::call_once(g_job_once, [] {
    auto job = platform::ProcessJob::create();
    if (job) {
      g_job = job->release();
    } else {
      say(Stream::Err, "[sidecar] CreateJobObject failed — sidecar tree may orphan on exit");
    }
  });
  platform::ProcessJob* job = g_job.load();
  if (!job) return;
  if (!job->assign(child)) say(Stream::Err, "[sidecar] AssignProcessToJobObject failed — sidecar tree may orphan on exit");
}

platform::ProcessJob* existing_backend_job() { return g_job.load(); }

// The child stays in the slot, so shutdown_backend() can still take it; after that the answer is
// NotStarted, even though a backend did run.
platform::Result<BackendStatus> backend_try_wait() {
  BackendSlot& slot = backend_slot();
  std::lock_guard<std::mutex> lock(slot.mu);
  if (!slot.child) return BackendStatus{BackendStatus::Kind::NotStarted, 0};
  auto r = slot.child->try_wait();
  if (!r) return platform::Result<BackendStatus>::failure("try_wait: " + r.error());
  if (!r->has_value()) return BackendStatus{BackendStatus::Kind::Running, 0};
  return BackendStatus{BackendStatus::Kind::Exited, **r};
}

void say(Stream stream, const std::string& line) {
  // Held while the sink runs, so lines from different threads stay whole and in order. A sink must
  // not call say() itself: this mutex is not recursive.
  std::lock_guard<std::mutex> lock(sink_mutex());
  if (sink()) {
    sink()(stream, line);
    return;
  }
  std::FILE* f = stream == Stream::Out ? stdout : stderr;
  const std::string text = line + "\n";
  std::fwrite(text.data(), 1, text.size(), f);
  std::fflush(f);
}

void spawn_counted(const std::string& name, std::function<void()> body) {
  // Raised before the thread exists, so a caller waiting for zero cannot miss a thread that has
  // yet to start.
  g_active_threads.fetch_add(1);
  struct Done {
    ~Done() { g_active_threads.fetch_sub(1); }
  };
  try {
    runtime::spawn_detached(name, [body = std::move(body)] {
      Done done;
      body();
    });
  } catch (...) {
    // No thread means no Done to lower the count: 2 became 3 and must return to 2.
    g_active_threads.fetch_sub(1);
    throw;
  }
}

namespace testing {

void set_message_sink(MessageSink s) {
  // Waits for a running sink call, so what the old sink captured may be destroyed after this
  // returns.
  std::lock_guard<std::mutex> lock(sink_mutex());
  sink() = std::move(s);
}

void set_timings(const Timings& t) {
  std::lock_guard<std::mutex> lock(timings_mutex());
  timings_value() = t;
}

Timings timings() {
  std::lock_guard<std::mutex> lock(timings_mutex());
  return timings_value();
}

void set_preferred_port(std::uint16_t port) { g_preferred_port = port; }
std::uint16_t preferred_port() { return g_preferred_port.load(); }

int active_threads() { return g_active_threads.load(); }

int monitor_polls() { return g_monitor_polls.load(); }

}  // namespace testing
}  // namespace sidecar
