/*
 * Waits for a started backend to listen on its loopback port, reports the outcome to the app as
 * events and then watches for a later exit. boot_wait leads: it picks a budget, polls the port
 * and, if time runs out while the process lives, polls again with the extended budget. Success
 * stores the port and starts the monitor thread. The backend slot is shared with the shutdown,
 * which may empty it at any moment, so the state is looked up anew each time.
 */
#include <mutex>
#include <system_error>
#include <thread>

#include "build_config.h"
#include "data_dir/data_dir.h"
#include "data_dir/text_file.h"
#include "platform/file.h"
#include "platform/net.h"
#include "sidecar/supervisor.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace sidecar {
namespace {

constexpr auto kConnectTimeout = 500ms;
// A round of the port poll can take the connect timeout plus this pause, about 750 ms, and the
// deadline is checked only between rounds, so a wait may overrun its budget by that much.
constexpr auto kRetryPause = 250ms;

std::string seconds_text(std::chrono::seconds s) { return std::to_string(s.count()) + "s"; }

// The first wait's budget: short when this version booted here before.
std::chrono::seconds choose_budget() {
  const auto t = testing::timings();
  const std::string version = build_config::kAppVersion;
  const auto data = data_dir::resolve_data_dir();
  // Without a data directory nothing can be remembered, and each launch counts as the first.
  if (data) {
    const auto text = data_dir::read_text_file(*data / ".boot-version");
    if (text && data_dir::trim_whitespace(*text) == version) return t.known_version_budget;
    platform::create_private_directories(*data);
    // Written before the wait, so the next launch gets the short budget
    // whatever this one's outcome.
    platform::write_private_file(*data / ".boot-version", version);
  }
  say(Stream::Out, "[sidecar] first launch for this version — allowing " +
                       std::to_string(t.new_version_budget.count()) + "s to boot");
  return t.new_version_budget;
}

// Runs on the monitor thread until the backend exits, the slot is empty or a look fails. It leaves
// the ready port as it was, even after an exit.
void watch_backend(const desktop::AppPtr& app) {
  for (;;) {
    std::this_thread::sleep_for(testing::timings().monitor_interval);
    auto status = backend_try_wait();
    // Counted after the look, so a test that sees the number rise knows a look has been made.
    detail::count_monitor_poll();
    if (!status) {
      say(Stream::Err, "[sidecar] watcher error: " + status.error());
      return;
    }
    switch (status->kind) {
      case BackendStatus::Kind::Running:
        continue;
      case BackendStatus::Kind::NotStarted:
        return;  // taken by the graceful shutdown: no event
      case BackendStatus::Kind::Exited: {
        const std::string text = "Backend exited with code " + std::to_string(status->code);
        say(Stream::Err, "[sidecar] " + text);
        app->emit("backend-died", text);
        return;
      }
    }
  }
}

void on_backend_ready(const desktop::AppPtr& app, std::uint16_t port, bool extended) {
  // Stored before the events go out, so that a handler asking for the port already finds it.
  detail::exchange_ready_port(port);
  if (extended) {
    app->emit("backend-recovered", port);
    say(Stream::Out, "Backend ready on port " + std::to_string(port) + " (after extended wait)");
  } else {
    say(Stream::Out, "Backend ready on port " + std::to_string(port));
  }
  app->emit("backend-ready", port);
  // If no thread can be started, the backend still counts as ready; only the report of a later
  // exit is lost.
  try {
    spawn_counted("sidecar-monitor", [app] { watch_backend(app); });
  } catch (const std::system_error& e) {
    say(Stream::Err, std::string("[sidecar] could not start the backend monitor: ") + e.what());
  }
}

// Whether the listener on the port is the backend in the slot, not a process
// that took the port between the port choice and the backend's own bind.
// Taken as the backend where the system does not tell.
bool backend_listens(std::uint16_t port) {
  // The pid is copied under the lock and compared after its release, so the system query does not
  // hold up other users of the slot. An empty slot gives no pid to compare and counts as a match.
  std::optional<std::uint32_t> pid;
  {
    BackendSlot& slot = backend_slot();
    std::lock_guard<std::mutex> lock(slot.mu);
    if (slot.child) pid = slot.child->pid();
  }
  return !pid || platform::loopback_listener_held_by(port, *pid).value_or(true);
}

}  // namespace

std::string backend_starting_text(std::chrono::seconds budget) {
  return "The background service is taking longer than usual to start" + std::string(34, ' ') + "(over " +
         std::to_string(budget.count()) + "s). Still trying\u2026";
}

// Returns nothing on success and the reason otherwise. A budget of 0s fails before the port is
// tried even once.
std::optional<std::string> wait_for_backend_port(std::uint16_t port, std::chrono::seconds budget) {
  const auto deadline = std::chrono::steady_clock::now() + budget;
  const std::string address = "127.0.0.1:" + std::to_string(port);
  for (;;) {
    if (std::chrono::steady_clock::now() >= deadline)
      return "sidecar did not start listening on " + address + " within " + seconds_text(budget);
    if (platform::loopback_accepts(port, kConnectTimeout) && backend_listens(port)) return std::nullopt;
    const auto status = backend_try_wait();
    // A failed look or an empty slot does not end the wait; polling goes on until the deadline.
    if (status && status->kind == BackendStatus::Kind::Exited)
      return "sidecar exited (code Some(" + std::to_string(status->code) + ")) before listening on " + address;
    std::this_thread::sleep_for(kRetryPause);
  }
}

// Returns true only when the caller should choose another port and launch again. Both success and
// final failure return false, after their event was emitted.
bool boot_wait(const desktop::AppPtr& app, std::uint16_t port, bool may_relaunch) {
  const auto budget = choose_budget();
  const auto first = wait_for_backend_port(port, budget);
  if (!first) {
    on_backend_ready(app, port, false);
    return false;
  }
  // The first wait ends by time or by an exit, and its text does not tell the caller which, so the
  // process is looked at again.
  const auto status = backend_try_wait();
  if (status && status->kind == BackendStatus::Kind::Exited) {
    // A stranger on the port explains the exit only if something accepts and it is surely not the
    // backend. Where the system cannot tell the owner, backend_listens says true and the exit is
    // reported as a failure.
    if (may_relaunch && platform::loopback_accepts(port, kConnectTimeout) && !backend_listens(port)) {
      say(Stream::Err, "[sidecar] port " + std::to_string(port) +
                           " was taken by another process before the backend listened; choosing again");
      return true;
    }
    const std::string text = "Backend exited with code " + std::to_string(status->code) + " during startup";
    say(Stream::Err, "[sidecar] " + text);
    app->emit("backend-failed", text);
    return false;
  }
  say(Stream::Err, "[sidecar] still starting after " + std::to_string(budget.count()) + "s: " + *first);
  app->emit("backend-starting", backend_starting_text(budget));
  const auto extended = wait_for_backend_port(port, testing::timings().extended_budget);
  if (!extended) {
    on_backend_ready(app, port, true);
    return false;
  }
  // A process that is still running is left in the slot, and no monitor is started for it.
  say(Stream::Err, "[sidecar] backend never started listening: " + *extended);
  app->emit("backend-failed", *extended);
  return false;
}

}  // namespace sidecar
