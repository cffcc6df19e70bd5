/*
 * Carries a panic from its cause to the end of its thread. An explicit panic runs the hooks first
 * and then throws PanicUnwind; run_guarded catches that quietly but runs the hooks itself for an
 * ordinary escaping exception, so neither is reported twice. Threads started here run their body
 * through run_guarded and leave the outcome in a heap-held state that join reads. The installed
 * hook is shared by all threads under one mutex, while the thread name and the terminate flag are
 * per thread.
 */
#include "runtime/panic.h"

#if !defined(_WIN32)
#include <cxxabi.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <utility>

#include "runtime/panic_os.h"

namespace runtime {
namespace {

std::mutex& hook_mutex() {
  static std::mutex mu;
  return mu;
}

// Empty means the default report.
PanicHook& current_hook() {
  static PanicHook hook;
  return hook;
}

// Unset on threads that were not started here or got an empty name; current_thread_name then falls
// back.
thread_local std::optional<std::string> t_thread_name;

void write_stderr(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

// The panic for an exception that escaped a guarded body. The throw site is
// gone by the time it is caught, so the location is where it was caught.
void report_escaped_exception(std::exception_ptr error, std::source_location where) {
  PanicInfo info;
  info.file = where.file_name();
  info.line = where.line();
  info.column = where.column();
  // Rethrowing gives access to the exception's type; one not derived from std::exception leaves
  // the message unset.
  try {
    std::rethrow_exception(std::move(error));
  } catch (const std::exception& e) {
    info.message = e.what();
  } catch (...) {
  }
  run_panic_hooks(info);
}

}  // namespace

PanicHook take_hook() {
  std::lock_guard lock(hook_mutex());
  PanicHook taken = std::exchange(current_hook(), PanicHook{});
  // An empty slot is turned into a callable hook, so the caller can chain to the result without
  // testing it.
  if (!taken) taken = default_hook;
  return taken;
}

void set_hook(PanicHook hook) {
  std::lock_guard lock(hook_mutex());
  current_hook() = std::move(hook);
}

void default_hook(const PanicInfo& info) {
  std::string text = "thread '" + current_thread_name() + "' panicked at " + info.file + ":" +
                     std::to_string(info.line) + ":" + std::to_string(info.column) + ":\n" +
                     info.message.value_or("<unrecognized panic payload>") + "\n";
  write_stderr(text);
}

void run_panic_hooks(const PanicInfo& info) {
  PanicHook hook;
  {
    std::lock_guard lock(hook_mutex());
    // The copy keeps the hook alive if another thread replaces it during the call, and lets a hook
    // call take_hook or set_hook without deadlock.
    hook = current_hook();
  }
  // Called without the lock: hooks may block (the crash report's POST) while
  // other threads panic.
  try {
    if (hook) {
      hook(info);
    } else {
      default_hook(info);
    }
  } catch (...) {
  }
}

void panic(const std::string& message, std::source_location where) {
  PanicInfo info;
  info.message = message;
  info.file = where.file_name();
  info.line = where.line();
  info.column = where.column();
  run_panic_hooks(info);
  throw PanicUnwind{};
}

bool run_guarded(const std::function<void()>& body) {
  try {
    body();
    return true;
  } catch (const PanicUnwind&) {
    // panic() ran the hooks before it threw, so nothing is reported again.
    return false;
#if !defined(_WIN32)
  } catch (abi::__forced_unwind&) {
    throw;  // thread cancellation must go on unwinding
#endif
  } catch (...) {
    report_escaped_exception(std::current_exception(), std::source_location::current());
    return false;
  }
}

std::string current_thread_name() {
  if (t_thread_name) return *t_thread_name;
  if (os::is_main_thread()) return "main";
  return "<unnamed>";
}

// Lives on the heap so that the address given to the running thread stays good when the Thread
// object moves.
struct Thread::State {
  os::NativeThread handle{};
  bool joinable = false;
  // Written by the thread before it ends; read after it was joined.
  bool panicked = false;
};

namespace {

struct StartArgs {
  std::string name;
  std::function<void()> body;
  Thread::State* state = nullptr;  // null for a detached thread
};

os::NativeThread start_thread(const std::string& name, std::function<void()> body,
                              std::size_t stack_size, Thread::State* state) {
  auto args = std::make_unique<StartArgs>(StartArgs{name, std::move(body), state});
  // If this throws, args still owns the block and frees it. On success the new thread may already
  // have deleted the block, so afterwards the pointer may only be let go, not followed.
  os::NativeThread handle =
      os::start_thread(args.get(), stack_size == 0 ? kDefaultStackSize : stack_size, !state);
  args.release();  // the thread owns it now
  return handle;
}

}  // namespace

void os::run_thread(void* raw) {
  std::unique_ptr<StartArgs> args(static_cast<StartArgs*>(raw));
  // An empty name leaves the thread unnamed.
  if (!args->name.empty()) {
    t_thread_name = args->name;
    os::set_current_thread_name(args->name);
  }
  bool ok = run_guarded(args->body);
  if (args->state) args->state->panicked = !ok;
}

Thread::Thread() = default;
Thread::Thread(Thread&&) noexcept = default;

Thread& Thread::operator=(Thread&& other) noexcept {
  if (this != &other) {
    // The old thread still writes to its state, so it must end before that state is replaced.
    join();
    state_ = std::move(other.state_);
  }
  return *this;
}

Thread::~Thread() { join(); }

bool Thread::joinable() const { return state_ && state_->joinable; }

bool Thread::join() {
  if (!state_) return false;
  if (state_->joinable) {
    os::join_thread(state_->handle);
    // A second join skips the wait and returns the stored outcome again.
    state_->joinable = false;
  }
  return !state_->panicked;
}

Thread spawn_thread(const std::string& name, std::function<void()> body, std::size_t stack_size) {
  Thread thread;
  thread.state_ = std::make_unique<Thread::State>();
  thread.state_->handle = start_thread(name, std::move(body), stack_size, thread.state_.get());
  // Set only once the thread exists: if starting throws, the destructor finds nothing to join.
  thread.state_->joinable = true;
  return thread;
}

void spawn_detached(const std::string& name, std::function<void()> body, std::size_t stack_size) {
  start_thread(name, std::move(body), stack_size, nullptr);
}

namespace {

// Set on first entry, so that a terminate raised while the hooks run goes straight to abort
// instead of running them again.
thread_local bool t_in_terminate = false;

[[noreturn]] void on_terminate() {
  if (!t_in_terminate) {
    t_in_terminate = true;
    std::exception_ptr error = std::current_exception();
    if (error) {
      try {
        std::rethrow_exception(error);
      } catch (const PanicUnwind&) {
        // A panic that could not unwind any further: its hooks already ran.
        std::fflush(stderr);
        std::_Exit(101);
      } catch (...) {
      }
      report_escaped_exception(error, std::source_location::current());
    } else {
      PanicInfo info;
      info.message = "terminate called without an active exception";
      auto where = std::source_location::current();
      info.file = where.file_name();
      info.line = where.line();
      info.column = where.column();
      run_panic_hooks(info);
    }
  }
  std::abort();
}

}  // namespace

void install_terminate_handler() { std::set_terminate(on_terminate); }

}  // namespace runtime
