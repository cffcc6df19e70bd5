// get_backend_failure_diagnostics on an 8 MiB backend log, against one plain
// read of the same file. Goal: the diagnostics take no more than 1.5 times
// the read. Run by hand through run.sh.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "../bench.h"
#include "sidecar/diagnostics.h"

namespace fs = std::filesystem;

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

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 60;
  std::string dir_template = (fs::temp_directory_path() / "corvane-diagnostics-bench-XXXXXX").string();
  if (!::mkdtemp(dir_template.data())) return 2;
  const fs::path dir = dir_template;
  const fs::path log = dir / "sidecar.log";
  write_log(log);
  ::setenv("CORVANE_SIDECAR_LOG", log.c_str(), 1);
  ::setenv("CORVANE_DATA_DIR", dir.c_str(), 1);

  std::size_t sink = 0;
  // Warm the page cache and check that the tail is what it should be.
  const auto d = sidecar::get_backend_failure_diagnostics();
  if (d.log_status != "present" || std::count(d.log_tail.begin(), d.log_tail.end(), '\n') != 39) {
    std::fprintf(stderr, "unexpected diagnostics: %s\n", sidecar::to_json(d).dump().c_str());
    return 2;
  }
  sink += plain_read(log).size();

  const double read_ms = bench::median_time<std::milli>(rounds, [&] { sink += plain_read(log).size(); });
  const double diag_ms = bench::median_time<std::milli>(
      rounds, [&] { sink += sidecar::get_backend_failure_diagnostics().log_tail.size(); });

  std::printf("log size:                        %zu bytes\n", static_cast<std::size_t>(fs::file_size(log)));
  std::printf("plain read (median of %d):       %.3f ms\n", rounds, read_ms);
  std::printf("diagnostics (median of %d):      %.3f ms\n", rounds, diag_ms);
  fs::remove_all(dir);
  bench::Goals goals;
  goals.at_most("diagnostics / plain read", diag_ms / read_ms, 1.5, "x");
  if (sink == 0) return 2;
  return goals.exit_code();
}
