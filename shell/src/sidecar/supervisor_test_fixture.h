// Shared set-up for the supervisor tests: a data folder, the fake backend as
// the packaged backend, short waits, and captured messages and events.
#pragma once

#ifdef _WIN32
#include <windows.h>
#endif

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/net.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "sidecar/supervisor.h"
#include "support/testing.h"
#ifdef _WIN32
#include "windows/junction.h"
#endif

namespace sidecar_test {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing_support::alive;
using testing_support::gone_within;
using testing_support::read_file;
using testing_support::wait_for_file;
using testing_support::wait_for_pid;

// Paths as the supervisor reads them from the environment and writes them
// in its messages.
inline std::string utf8(const fs::path& p) { return platform::path_to_utf8(p); }

// The fake backend: under CORVANE_TEST_BIN_DIR's test-bin when that is set,
// else beside this test program.
inline fs::path fake_backend() {
  if (const auto dir = platform::env_utf8("CORVANE_TEST_BIN_DIR"))
    return platform::path_from_utf8(*dir) / "test-bin" / "fake_backend";
  const auto self = platform::current_exe();
  return self->parent_path() / ("fake_backend" + self->extension().string());
}

// Whether the console break reaches the backend: Wine cannot deliver
// CTRL_BREAK_EVENT to another process group, so there a backend that is not
// asked to exit is ended by the job once the shutdown deadline has passed.
inline bool console_break_delivered() {
#ifdef _WIN32
  return !win_test::under_wine();
#else
  return true;
#endif
}

// A free port below every system's ephemeral range (Linux 32768+, Windows
// 49152+), so no other test's listener or connection is handed it while
// this one leaves it unbound, and no probe can connect to itself on it.
inline std::uint16_t free_port() {
  std::mt19937 pick(std::random_device{}());
  std::uniform_int_distribution<int> port(20000, 32000);
  for (int tries = 0; tries < 1000; ++tries) {
    const auto p = static_cast<std::uint16_t>(port(pick));
    if (platform::LoopbackListener::bind(p)) return p;
  }
  throw std::runtime_error("no free port in 20000-32000");
}

struct Line {
  sidecar::Stream stream;
  std::string text;
};

class SupervisorTest : public ::testing::Test {
 protected:
  static constexpr std::chrono::seconds kReadyBudget{60};

  void SetUp() override {
    env_.set("CORVANE_DATA_DIR", utf8(data_.path()))
        .unset("QUILLSTEAD_DATA_DIR")
        .unset("CORVANE_SIDECAR_LOG")
        .unset("SHELL_SKIP_SIDECAR")
        .unset("BACKEND_PATH")
        .unset("FAKE_BACKEND_OPTS")
        .set("CORVANE_SIDECAR_BIN", utf8(fake_backend()));
    port_ = free_port();
    sidecar::testing::set_preferred_port(port_);
    // A backend that is to become ready gets room on a busy machine; tests
    // about a wait running out shorten it themselves. Stopping a backend
    // that nothing asks to exit (Wine delivers no console break) takes the
    // shutdown deadline: short, unless a test needs the graceful end.
    sidecar::testing::Timings t;
    t.known_version_budget = kReadyBudget;
    t.new_version_budget = kReadyBudget;
    t.extended_budget = kReadyBudget;
    t.monitor_interval = 100ms;
    t.shutdown_deadline = 1s;
    sidecar::testing::set_timings(t);
    sidecar::testing::set_launch_folders(std::nullopt, std::nullopt);
    sidecar::testing::set_message_sink([this](sidecar::Stream s, const std::string& text) {
      std::lock_guard<std::mutex> lock(mu_);
      lines_.push_back({s, text});
    });
    app_ = std::make_shared<testing_support::FakeApp>();
  }

  void TearDown() override {
    sidecar::shutdown_backend();
    // Backends that a second start left outside the slot.
    if (auto* job = sidecar::existing_backend_job()) job->terminate(1);
    wait_idle();
    sidecar::testing::set_message_sink({});
    sidecar::testing::reset_launch_folders();
    sidecar::testing::set_preferred_port(8080);
    sidecar::testing::set_timings({});
  }

  static void wait_idle() {
    testing_support::wait_until([] { return sidecar::testing::active_threads() == 0; });
    ASSERT_EQ(sidecar::testing::active_threads(), 0);
  }

  void opts(const std::string& o) { env_.set("FAKE_BACKEND_OPTS", o); }
  static void set_shutdown_deadline(std::chrono::seconds deadline) {
    sidecar::testing::Timings t = sidecar::testing::timings();
    t.shutdown_deadline = deadline;
    sidecar::testing::set_timings(t);
  }
  static void set_budgets(std::chrono::seconds first, std::chrono::seconds extended) {
    sidecar::testing::Timings t = sidecar::testing::timings();
    t.known_version_budget = t.new_version_budget = first;
    t.extended_budget = extended;
    sidecar::testing::set_timings(t);
  }
  void run() { sidecar::run_backend_supervisor(app_, app_->resource_dir_); }

  std::vector<Line> lines() {
    std::lock_guard<std::mutex> lock(mu_);
    return lines_;
  }
  std::vector<std::string> lines(sidecar::Stream s) {
    std::vector<std::string> out;
    for (const auto& l : lines())
      if (l.stream == s) out.push_back(l.text);
    return out;
  }
  std::vector<std::string> err_lines() { return lines(sidecar::Stream::Err); }
  std::vector<std::string> out_lines() { return lines(sidecar::Stream::Out); }
  // What the supervisor said, a line each: for a failure's message.
  std::string said() {
    std::string text;
    for (const auto& l : lines()) text += l.text + "\n";
    return text;
  }
  bool has_line(const std::string& text) {
    for (const auto& l : lines())
      if (l.text == text) return true;
    return false;
  }
  void clear_lines() {
    std::lock_guard<std::mutex> lock(mu_);
    lines_.clear();
  }

  // Names of the events so far, in order.
  std::vector<std::string> event_names() {
    std::vector<std::string> out;
    for (const auto& e : app_->events()) out.push_back(e.name);
    return out;
  }

  testing_support::TempDir data_;
  testing_support::EnvGuard env_;
  std::uint16_t port_ = 0;
  std::shared_ptr<testing_support::FakeApp> app_;
  std::mutex mu_;
  std::vector<Line> lines_;
};

}  // namespace sidecar_test
