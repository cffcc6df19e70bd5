#include "runtime/panic.h"

#include <cxxabi.h>
#include <execinfo.h>
#include <limits.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <mutex>
#include <system_error>
#include <utility>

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

thread_local std::optional<std::string> t_thread_name;

bool is_main_thread() { return ::syscall(SYS_gettid) == ::getpid(); }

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
  try {
    std::rethrow_exception(std::move(error));
  } catch (const std::exception& e) {
    info.message = e.what();
  } catch (...) {
  }
  run_panic_hooks(info);
}

// "name(mangled+0x1f) [0x...]" -> "name(demangled+0x1f) [0x...]"
std::string demangle_frame(const char* symbol) {
  std::string line = symbol ? symbol : "<unknown>";
  auto open = line.find('(');
  if (open == std::string::npos) return line;
  auto end = line.find_first_of("+)", open);
  if (end == std::string::npos || end == open + 1) return line;
  std::string mangled = line.substr(open + 1, end - open - 1);
  int status = 0;
  char* demangled = abi::__cxa_demangle(mangled.c_str(), nullptr, nullptr, &status);
  if (status == 0 && demangled) {
    line.replace(open + 1, mangled.size(), demangled);
  }
  std::free(demangled);
  return line;
}

}  // namespace

PanicHook take_hook() {
  std::lock_guard lock(hook_mutex());
  PanicHook taken = std::exchange(current_hook(), PanicHook{});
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
    return false;
  } catch (abi::__forced_unwind&) {
    throw;  // thread cancellation must go on unwinding
  } catch (...) {
    report_escaped_exception(std::current_exception(), std::source_location::current());
    return false;
  }
}

std::string current_thread_name() {
  if (t_thread_name) return *t_thread_name;
  if (is_main_thread()) return "main";
  return "<unnamed>";
}

std::string capture_backtrace(std::size_t skip) {
  constexpr int kMaxFrames = 128;
  void* frames[kMaxFrames];
  int count = ::backtrace(frames, kMaxFrames);
  char** symbols = ::backtrace_symbols(frames, count);
  std::string out;
  // Frames up to this function's own (sanitizers may add one above it).
  std::size_t own = 0;
  for (int i = 0; symbols && i < std::min(count, 4); ++i) {
    if (std::strstr(symbols[i], "capture_backtrace")) own = static_cast<std::size_t>(i);
  }
  std::size_t first = std::min<std::size_t>(own + 1 + skip, static_cast<std::size_t>(count));
  for (std::size_t i = first; i < static_cast<std::size_t>(count); ++i) {
    char index[24];
    std::snprintf(index, sizeof index, "%4zu: ", i - first);
    out += index;
    if (symbols) {
      out += demangle_frame(symbols[i]);
    } else {
      char addr[32];
      std::snprintf(addr, sizeof addr, "[%p]", frames[i]);
      out += addr;
    }
    out += '\n';
  }
  std::free(symbols);
  return out;
}

struct Thread::State {
  pthread_t handle{};
  bool joinable = false;
  // Written by the thread before it ends; read after pthread_join.
  bool panicked = false;
};

namespace {

struct StartArgs {
  std::string name;
  std::function<void()> body;
  Thread::State* state = nullptr;  // null for a detached thread
};

void* thread_main(void* raw) {
  std::unique_ptr<StartArgs> args(static_cast<StartArgs*>(raw));
  // An empty name leaves the thread unnamed.
  if (!args->name.empty()) {
    t_thread_name = args->name;
    // The kernel keeps at most 15 bytes of a thread's name.
    std::string os_name = args->name.substr(0, 15);
    ::pthread_setname_np(::pthread_self(), os_name.c_str());
  }
  bool ok = run_guarded(args->body);
  if (args->state) args->state->panicked = !ok;
  return nullptr;
}

pthread_t start_thread(const std::string& name, std::function<void()> body,
                       std::size_t stack_size, Thread::State* state) {
  pthread_attr_t attr;
  int err = ::pthread_attr_init(&attr);
  if (err != 0) throw std::system_error(err, std::generic_category());
  std::size_t size = stack_size == 0 ? kDefaultStackSize : stack_size;
  size = std::max<std::size_t>(size, PTHREAD_STACK_MIN);
  err = ::pthread_attr_setstacksize(&attr, size);
  if (err == 0 && !state) err = ::pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
  pthread_t handle{};
  auto* args = new StartArgs{name, std::move(body), state};
  if (err == 0) err = ::pthread_create(&handle, &attr, thread_main, args);
  ::pthread_attr_destroy(&attr);
  if (err != 0) {
    delete args;
    throw std::system_error(err, std::generic_category());
  }
  return handle;
}

}  // namespace

Thread::Thread() = default;
Thread::Thread(Thread&&) noexcept = default;

Thread& Thread::operator=(Thread&& other) noexcept {
  if (this != &other) {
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
    ::pthread_join(state_->handle, nullptr);
    state_->joinable = false;
  }
  return !state_->panicked;
}

Thread spawn_thread(const std::string& name, std::function<void()> body, std::size_t stack_size) {
  Thread thread;
  thread.state_ = std::make_unique<Thread::State>();
  thread.state_->handle = start_thread(name, std::move(body), stack_size, thread.state_.get());
  thread.state_->joinable = true;
  return thread;
}

void spawn_detached(const std::string& name, std::function<void()> body, std::size_t stack_size) {
  start_thread(name, std::move(body), stack_size, nullptr);
}

namespace {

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
