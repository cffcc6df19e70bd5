// get_backend_failure_diagnostics on an 8 MiB backend log, against one plain
// read of the same file. Run by hand through run.sh.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "sidecar/diagnostics.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr std::size_t kLogBytes = 8 * 1024 * 1024;

void write_log(const fs::path& path) {
  std::string log;
  log.reserve(kLogBytes + 256);
  for (std::size_t i = 0; log.size() < kLogBytes; ++i) {
    log += "[out] 2026-12-14 09:00:00,123 INFO corvane.runner: board=indeed job=" + std::to_string(i) +
           " status=applied token=abc" + std::to_string(i) + " user=jane.doe@example.com\n";
  }
  log.resize(kLogBytes - 1);
  log.push_back('\n');
  std::ofstream(path, std::ios::binary) << log;
}

std::string plain_read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  in.seekg(0, std::ios::end);
  std::string bytes(static_cast<std::size_t>(in.tellg()), '\0');
  in.seekg(0);
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return bytes;
}

template <class F>
double median_ms(F&& f, int rounds) {
  std::vector<double> times;
  for (int i = 0; i < rounds; ++i) {
    const auto start = Clock::now();
    f();
    times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 60;
  const fs::path dir = fs::temp_directory_path() / "corvane-diagnostics-bench";
  fs::create_directories(dir);
  const fs::path log = dir / "sidecar.log";
  write_log(log);
  ::setenv("CORVANE_SIDECAR_LOG", log.c_str(), 1);
  ::setenv("CORVANE_DATA_DIR", dir.c_str(), 1);

  std::size_t sink = 0;
  // Warm the page cache and check that the tail is what it should be.
  const auto d = sidecar::get_backend_failure_diagnostics();
  if (d.log_status != "present" || std::count(d.log_tail.begin(), d.log_tail.end(), '\n') != 39) {
    std::fprintf(stderr, "unexpected diagnostics: %s\n", sidecar::to_json(d).dump().c_str());
    return 1;
  }
  sink += plain_read(log).size();

  const double read_ms = median_ms([&] { sink += plain_read(log).size(); }, rounds);
  const double diag_ms =
      median_ms([&] { sink += sidecar::get_backend_failure_diagnostics().log_tail.size(); }, rounds);

  std::printf("log size:                        %zu bytes\n", static_cast<std::size_t>(fs::file_size(log)));
  std::printf("plain read (median of %d):       %.3f ms\n", rounds, read_ms);
  std::printf("diagnostics (median of %d):      %.3f ms\n", rounds, diag_ms);
  std::printf("ratio diagnostics / plain read:  %.2f (goal <= 1.5)\n", diag_ms / read_ms);
  fs::remove_all(dir);
  return sink == 0 ? 1 : 0;
}
