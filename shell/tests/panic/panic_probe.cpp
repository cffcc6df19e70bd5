// Panics on command with the panic-log and crash-report hooks installed in
// the order main installs them.
//
//   panic_probe <mode> [telemetry origin]
//
// modes: main        a panic on the main thread (exit code 101)
//        worker      a panic on a worker thread, which is joined (exit 0)
//        exception   exceptions escape two worker threads (exit 0)
//        twice       a worker panics, then the main thread (exit code 101)
//        concurrent  a worker panics; another panics once the file named by
//                    PANIC_PROBE_GO_FILE exists (exit 0)
#include <chrono>
#include <cstdio>
#include <thread>
#include <stdexcept>
#include <string>

#include "crash_reporter/crash_reporter.h"
#include "main/panic_log.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "runtime/panic.h"

namespace {

int panic_on_main(const char* message) {
  if (!runtime::run_guarded([message] { runtime::panic(message); })) return 101;
  return 0;
}

void panic_on_worker(const char* name, const char* message) {
  auto worker = runtime::spawn_thread(name, [message] { runtime::panic(message); });
  bool ok = worker.join();
  std::printf("%s joined ok=%d\n", name, ok ? 1 : 0);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: panic_probe <mode> [telemetry origin]\n");
    return 2;
  }
  std::string mode = argv[1];
  if (argc > 2) crash_reporter::set_test_seams({std::string(argv[2]), {}});

  runtime::install_terminate_handler();
  runtime::set_hook(crash_reporter::make_crash_report_hook(runtime::take_hook()));
  runtime::set_hook(shell::make_panic_log_hook(runtime::take_hook()));

  if (mode == "main") return panic_on_main("main thread panic");
  if (mode == "worker") {
    panic_on_worker("worker", "worker panic");
    return 0;
  }
  if (mode == "exception") {
    auto a = runtime::spawn_thread("thrower", [] { throw std::runtime_error("escaped error"); });
    auto b = runtime::spawn_thread("odd-thrower", [] { throw 7; });
    std::printf("joined %d %d\n", a.join() ? 1 : 0, b.join() ? 1 : 0);
    return 0;
  }
  if (mode == "twice") {
    panic_on_worker("worker", "first panic");
    return panic_on_main("second panic");
  }
  if (mode == "concurrent") {
    auto first = runtime::spawn_thread("first", [] { runtime::panic("first panic"); });
    auto second = runtime::spawn_thread("second", [] {
      const auto go = platform::env_utf8("PANIC_PROBE_GO_FILE");
      while (go && !platform::exists(platform::path_from_utf8(*go)))
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      runtime::panic("second panic");
    });
    bool second_ok = second.join();
    bool first_ok = first.join();
    std::printf("joined %d %d\n", first_ok ? 1 : 0, second_ok ? 1 : 0);
    return 0;
  }
  std::fprintf(stderr, "unknown mode %s\n", mode.c_str());
  return 2;
}
