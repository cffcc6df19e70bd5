// Supervisor benchmarks, each with its goal:
//   readiness   time from the backend's listen() to backend-ready: p95 <= 300 ms
//   pump        log pump throughput on 80-byte lines: >= 0.8 times that of `cat` into a file
//   shutdown    time from a cooperative backend's exit to shutdown_backend()'s return: p95 <= 110 ms
// Usage: sidecar_bench <fake_backend> [readiness|pump|shutdown]...
// Exits 1 when a goal is missed.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <random>
#include <thread>

#include "../bench.h"
#include "platform/net.h"
#include "platform/process.h"
#include "sidecar/sidecar.h"
#include "sidecar/supervisor.h"
#include "support/testing.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

fs::path g_fake;
bench::Goals g_goals;

double ms_since_epoch_ns(const std::string& ns_text) { return std::stod(ns_text) / 1e6; }
double now_ms() {
  return std::chrono::duration<double, std::milli>(Clock::now().time_since_epoch()).count();
}

// A stamp file the fake backend writes (atomically, by rename).
std::string slurp(const fs::path& p) {
  for (int i = 0; i < 5000 && !fs::exists(p); ++i) std::this_thread::sleep_for(1ms);
  std::ifstream f(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

// Notes the time of each backend-ready.
class TimedApp : public testing_support::FakeApp {
 public:
  bool emit(const std::string& event, const desktop::Json& payload) override {
    if (event == "backend-ready") ready_ms = now_ms();
    return FakeApp::emit(event, payload);
  }
  double ready_ms = 0;
};

void wait_idle() {
  while (sidecar::testing::active_threads() > 0) std::this_thread::sleep_for(1ms);
}

double percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  const std::size_t i = std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5));
  return v[i];
}

std::uint16_t free_port() { return *platform::LoopbackListener::bind(0)->local_port(); }

void bench_readiness_and_shutdown(bool readiness, bool shutdown, int runs) {
  testing_support::TempDir dir;
  testing_support::EnvGuard env;
  env.set("CORVANE_DATA_DIR", dir.path().string()).set("CORVANE_SIDECAR_BIN", g_fake.string());
  sidecar::testing::set_message_sink([](sidecar::Stream, const std::string&) {});
  std::mt19937 rng(42);
  std::vector<double> ready_lat, shut_lat;
  for (int i = 0; i < runs; ++i) {
    sidecar::testing::set_preferred_port(free_port());
    const int delay = std::uniform_int_distribution<int>(0, 700)(rng);
    fs::remove(dir / "listen");
    fs::remove(dir / "exit");
    env.set("FAKE_BACKEND_OPTS", "api_key=bench,listen_after_ms=" + std::to_string(delay) +
                                     ",listen_stamp=" + (dir / "listen").string() +
                                     ",exit_stamp=" + (dir / "exit").string());
    auto app = std::make_shared<TimedApp>();
    sidecar::run_backend_supervisor(app, std::nullopt);
    if (app->ready_ms == 0) {
      std::fprintf(stderr, "run %d: backend not ready\n", i);
      continue;
    }
    ready_lat.push_back(app->ready_ms - ms_since_epoch_ns(slurp(dir / "listen")));
    sidecar::shutdown_backend();
    const double returned = now_ms();
    shut_lat.push_back(returned - ms_since_epoch_ns(slurp(dir / "exit")));
    wait_idle();
  }
  sidecar::testing::set_message_sink({});
  // A run whose backend never became ready is a miss of its own.
  g_goals.at_most("runs without backend-ready", static_cast<double>(runs) - static_cast<double>(ready_lat.size()), 0,
                  "");
  if (ready_lat.empty()) return;
  if (readiness) {
    std::printf("readiness: %zu runs, listen -> backend-ready p50 %.1f ms, p95 %.1f ms, max %.1f ms\n",
                ready_lat.size(), percentile(ready_lat, 0.5), percentile(ready_lat, 0.95),
                *std::max_element(ready_lat.begin(), ready_lat.end()));
    g_goals.at_most("readiness p95", percentile(ready_lat, 0.95), 300, " ms");
  }
  if (shutdown) {
    std::printf("shutdown:  %zu runs, backend exit -> shutdown_backend() returns p50 %.1f ms, p95 %.1f ms, max %.1f ms\n",
                shut_lat.size(), percentile(shut_lat, 0.5), percentile(shut_lat, 0.95),
                *std::max_element(shut_lat.begin(), shut_lat.end()));
    g_goals.at_most("shutdown p95", percentile(shut_lat, 0.95), 110, " ms");
  }
}

// Seconds for a shell command line to finish.
double time_shell(const std::string& command) {
  const auto start = Clock::now();
  auto child = platform::spawn({"/bin/sh", {"-c", command}, {}, {}});
  if (!child) throw std::runtime_error(child.error());
  child->stdout_pipe.reset();
  child->stderr_pipe.reset();
  child->wait();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

void bench_pump(long lines) {
  testing_support::TempDir dir;
  testing_support::EnvGuard env;
  const double mb = static_cast<double>(lines) * 80.0 / 1e6;
  const std::string flood = g_fake.string() + " flood=" + std::to_string(lines) + " exit_after_ms=0 no_listen";

  double null_s = 1e9, cat_s = 1e9;
  for (int i = 0; i < 5; ++i) {
    null_s = std::min(null_s, time_shell(flood + " > /dev/null"));
    cat_s = std::min(cat_s, time_shell(flood + " | cat > " + (dir / "cat.log").string()));
  }

  env.set("CORVANE_SIDECAR_LOG", (dir / "pump.log").string());
  sidecar::testing::set_message_sink([](sidecar::Stream, const std::string&) {});
  std::vector<double> pump_runs, backend_runs;
  for (int i = 0; i < 5; ++i) {
    fs::remove(dir / "pump.log");
    const auto start = Clock::now();
    auto child = platform::spawn({g_fake, {"flood=" + std::to_string(lines), "exit_after_ms=0", "no_listen"}, {}, {}});
    sidecar::start_backend_log(*child);
    child->wait();
    const double backend_s = std::chrono::duration<double>(Clock::now() - start).count();
    wait_idle();
    pump_runs.push_back(std::chrono::duration<double>(Clock::now() - start).count());
    backend_runs.push_back(backend_s);
  }
  sidecar::testing::set_message_sink({});
  const double pump_s = *std::min_element(pump_runs.begin(), pump_runs.end());
  const double backend_s = *std::min_element(backend_runs.begin(), backend_runs.end());
  std::printf("pump:      %.0f MB of 80-byte lines (best of 5): to /dev/null %.3f s, cat > file %.3f s (%.0f MB/s), "
              "log pump %.3f s (%.0f MB/s, %.2fx cat); the backend itself ran %.3f s under the pump\n",
              mb, null_s, cat_s, mb / cat_s, pump_s, mb / pump_s, cat_s / pump_s, backend_s);
  g_goals.at_least("log pump / cat", cat_s / pump_s, 0.8, "x");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <fake_backend> [readiness|pump|shutdown]...\n", argv[0]);
    return 2;
  }
  g_fake = argv[1];
  std::vector<std::string> which(argv + 2, argv + argc);
  if (which.empty()) which = {"readiness", "pump", "shutdown"};
  const auto want = [&](const char* n) { return std::find(which.begin(), which.end(), n) != which.end(); };
  if (want("readiness") || want("shutdown")) bench_readiness_and_shutdown(want("readiness"), want("shutdown"), 40);
  if (want("pump")) bench_pump(2'000'000);
  return g_goals.exit_code();
}
