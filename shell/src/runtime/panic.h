// Panics: the program's one way of failing hard.
//
// A panic is
//   - an explicit call to runtime::panic(message) (with its source location),
//   - an exception escaping the body of a thread started through
//     runtime::spawn_thread / run_guarded (std::exception: its what() is the
//     message; anything else: no text payload),
//   - std::terminate (installed by install_terminate_handler).
// Every panic runs the process-wide hook chain on the panicking thread, once.
// Afterwards the panicking thread unwinds: a detached worker simply ends; the
// main thread and the context thread end the process with exit code 101
// (main applies that rule: run_guarded returning false means exit 101).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <source_location>
#include <string>

namespace runtime {

struct PanicInfo {
  // The payload when it is text; nullopt for a payload of another kind.
  std::optional<std::string> message;
  std::string file;
  std::uint32_t line = 0;
  std::uint32_t column = 0;
};

using PanicHook = std::function<void(const PanicInfo&)>;

// Takes the current hook out of the chain, leaving the default report in its
// place. Install a new hook that holds the returned one to extend the chain.
PanicHook take_hook();
void set_hook(PanicHook hook);

// The last hook: "thread '<name>' panicked at <file>:<line>:<col>:\n<message>"
// on standard error.
void default_hook(const PanicInfo& info);

// Thrown by panic() after the hook chain ran, so the thread unwinds. Caught
// by the thread wrappers below; never handled elsewhere.
struct PanicUnwind {};

// Runs the hook chain for a panic at `where`, then unwinds the calling thread.
[[noreturn]] void panic(const std::string& message,
                        std::source_location where = std::source_location::current());

// Runs the hook chain for `info` on the calling thread without unwinding.
// Exceptions thrown by hooks are dropped.
void run_panic_hooks(const PanicInfo& info);

// Runs `body`; a panic inside it (or an exception escaping it, which becomes a
// panic) has run the hook chain when this returns false.
bool run_guarded(const std::function<void()>& body);

// A joinable thread started by spawn_thread.
class Thread {
 public:
  Thread();
  Thread(Thread&&) noexcept;
  Thread& operator=(Thread&&) noexcept;
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;
  ~Thread();  // joins when still joinable
  // Waits for the thread; false when its body panicked (or nothing to join).
  bool join();
  bool joinable() const;

  struct State;

 private:
  std::unique_ptr<State> state_;
  friend Thread spawn_thread(const std::string&, std::function<void()>, std::size_t);
};

// Starts a thread whose escaping exceptions become panics. stack_size 0 means
// the default (2 MiB). The name is given to the OS thread (which may keep only
// a prefix). Throws std::system_error when the thread cannot be created; its
// what() is the system's description of the error.
Thread spawn_thread(const std::string& name, std::function<void()> body,
                    std::size_t stack_size = 0);

// Like spawn_thread, detached.
void spawn_detached(const std::string& name, std::function<void()> body,
                    std::size_t stack_size = 0);

inline constexpr std::size_t kDefaultStackSize = 2 * 1024 * 1024;

// The current thread's name as the panic report shows it ("main" for the
// main thread, "<unnamed>" when none was given).
std::string current_thread_name();

// The calling thread's stack as multi-line text, one frame a line, the
// innermost first. `skip` drops that many innermost frames besides this
// function's own.
std::string capture_backtrace(std::size_t skip = 0);

// Makes std::terminate run the hook chain before the process ends. A panic
// that unwound into std::terminate (its hooks already ran) ends the process
// with exit code 101; anything else runs the chain and aborts.
void install_terminate_handler();

}  // namespace runtime
