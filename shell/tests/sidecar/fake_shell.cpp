// A minimal shell around the backend supervisor for the end-of-shell tests:
// starts a backend, prints "ready" once it listens, then ends as told by its
// argument: "wait" (until killed), "exit" (orderly) or "panic".
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>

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
  if (!app->wait_for("backend-ready", std::chrono::seconds(20))) {
    std::puts("not ready");
    return 2;
  }
  std::puts("ready");
  std::fflush(stdout);
  if (mode == "exit") std::exit(0);
  if (mode == "panic") {
    runtime::run_guarded([] { runtime::panic("fake shell panics"); });
    std::_Exit(101);
  }
  for (;;) ::pause();
}
