// A minimal shell around the backend supervisor for the end-of-shell tests:
// starts a backend, prints "ready" once it listens, then ends as told by its
// argument: "wait" (until killed), "exit" (orderly) or "panic", the last two
// once the file FAKE_SHELL_GO names exists (at once without it).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <thread>

#include "platform/paths.h"
#include "platform/process.h"

#include "runtime/panic.h"
#include "sidecar/sidecar.h"
#include "sidecar/supervisor.h"
#include "support/testing.h"

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "wait";
  if (const char* port = std::getenv("FAKE_SHELL_PORT"))
    sidecar::testing::set_preferred_port(static_cast<std::uint16_t>(std::atoi(port)));
  auto app = std::make_shared<testing_support::FakeApp>();
  sidecar::spawn_backend_supervisor(app, std::nullopt);
  // The boot wait's own budgets bound this; a busy machine may need them.
  while (!app->wait_for("backend-ready", std::chrono::seconds(1))) {
    for (const auto& e : app->events()) {
      if (e.name == "backend-failed") {
        std::puts("not ready");
        return 2;
      }
    }
  }
  std::puts("ready");
  std::fflush(stdout);
  if (const auto go = platform::env_utf8("FAKE_SHELL_GO"); go && mode != "wait") {
    std::error_code ec;
    while (!std::filesystem::exists(platform::path_from_utf8(*go), ec))
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (mode == "exit") std::exit(0);
  if (mode == "panic") {
    runtime::run_guarded([] { runtime::panic("fake shell panics"); });
    std::_Exit(101);
  }
  for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
}
