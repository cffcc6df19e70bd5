// Process entry: migration, panic hooks, the desktop layer, the event loop.
#include <unistd.h>

#include <cstdio>
#include <optional>
#include <system_error>

#include "capability/capability.h"
#include "crash_reporter/crash_reporter.h"
#include "data_dir/data_dir.h"
#include "desktop/desktop.h"
#include "main/commands.h"
#include "main/context.h"
#include "main/exit.h"
#include "main/panic_log.h"
#include "main/plugins.h"
#include "main/setup.h"
#include "runtime/panic.h"

namespace {

constexpr std::size_t kContextStack = 8 * 1024 * 1024;

// _exit runs no exit handlers or static destructors and flushes nothing, so buffered output is
// written out first.
[[noreturn]] void end_process(int code) {
  std::fflush(nullptr);
  _exit(code);
}

void run_application() {
  desktop::Builder builder;
  shell::register_plugins(builder);
  builder
      .access_check([](const desktop::Invocation& inv) {
        return capability::check({inv.window_label, inv.page_url, inv.command});
      })
      .invoke_handler(shell::dispatch_command)
      .setup(shell::on_setup)
      .on_window_event(shell::on_window_event);

  // The context thread fills this through a reference; it is read only after join, so it needs no
  // lock.
  std::optional<desktop::Context> context;
  runtime::Thread thread;
  try {
    thread = runtime::spawn_thread(
        "generated app context creation", [&] { context = shell::build_app_context(); },
        kContextStack);
  } catch (const std::system_error& e) {
    runtime::panic(std::string("unable to create thread with 8MiB stack: ") + e.what());
  }
  // An empty `context` is treated like a failed thread, which keeps the dereference below valid.
  if (!thread.join() || !context) {
    std::fputs("the generated application `Context` panicked during creation\n", stderr);
    end_process(101);
  }

  std::string error;
  auto app = builder.build(std::move(*context), &error);
  if (!app) runtime::panic("error while building desktop application: " + error);
  app->run();
}

}  // namespace

int main() {  // NOLINT: ends inside the event loop or with end_process
  // Runs before the hooks are in place, so a panic in here would reach neither the crash report
  // nor the panic log.
  data_dir::migrate_legacy_data_dir();

  runtime::install_terminate_handler();
  // Each line takes the current hook and wraps it. The panic log is wrapped last and so runs
  // first, writing its record before it hands the panic to the crash report hook.
  runtime::set_hook(crash_reporter::make_crash_report_hook(runtime::take_hook()));
  runtime::set_hook(shell::make_panic_log_hook(runtime::take_hook()));

  // A panic on the main thread has run the hook chain when this returns.
  runtime::run_guarded([] { run_application(); });
  end_process(101);
}
