// Processes: the only place in the shell that starts, polls, signals or ends
// child processes. One interface; the POSIX (Linux) implementation lives in
// process_linux.cpp, a Win32 one maps each call onto CreateProcessW, job
// objects and console control events.
//
// Exit codes are signed 32-bit numbers. On Windows the DWORD exit code is
// reinterpreted (3221225477 reads -1073741819). On POSIX a normal exit gives
// its status (0..255) and a death by signal N gives -N (SIGKILL: -9), so a
// signal death never reads as an ordinary exit code.
//
// Backend jobs on POSIX. Every child started by spawn() runs under a small
// keeper process (a fork of the shell that never execs) which is a child
// subreaper: whatever the child's descendants do (new process groups, new
// sessions, double forks), they stay inside the keeper's subtree. Assigning a
// child to a ProcessJob hands the keeper the read end of the job's lifeline
// pipe, whose only write end is held by the ProcessJob in the shell. When the
// job is destroyed or the shell process ends in any way (orderly exit, panic,
// SIGKILL), the lifeline reaches end of input and every keeper of the job
// SIGKILLs its whole subtree and reaps it. A keeper whose shell ends before
// the child joined a job does the same. Not covered: a keeper that is itself
// SIGKILLed by someone else, and processes the backend has others start for
// it (D-Bus activation, systemd-run): they are not its descendants.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace platform {

// A value or a human-readable error text (the OS text, e.g.
// "No such file or directory (os error 2)").
template <class T>
class Result {
 public:
  Result(T value) : v_(std::move(value)) {}  // NOLINT: implicit on purpose
  static Result failure(std::string text) { return Result(Err{std::move(text)}); }
  bool ok() const { return v_.index() == 0; }
  explicit operator bool() const { return ok(); }
  T& value() { return std::get<0>(v_); }
  const T& value() const { return std::get<0>(v_); }
  T& operator*() { return value(); }
  const T& operator*() const { return value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  const std::string& error() const { return std::get<1>(v_).text; }

 private:
  struct Err {
    std::string text;
  };
  explicit Result(Err e) : v_(std::move(e)) {}
  std::variant<T, Err> v_;
};

// "<strerror text> (os error <n>)" for an errno / GetLastError value.
std::string os_error_text(int code);

// The system takes a NUL as the end of a path, argument or variable, so
// such texts are refused whole, with this failure text.
inline constexpr const char* kNulRefused = "contains a NUL character";
inline bool holds_nul(std::string_view text) { return text.find('\0') != std::string_view::npos; }
inline bool path_holds_nul(const std::filesystem::path& path) {
  return path.native().find(std::filesystem::path::value_type()) != std::filesystem::path::string_type::npos;
}

// The reading end of a pipe. Move-only; closes on destruction.
class ReadPipe {
 public:
  ReadPipe() = default;
  explicit ReadPipe(std::intptr_t handle) : handle_(handle) {}
  ReadPipe(ReadPipe&& other) noexcept
      : handle_(std::exchange(other.handle_, -1)), nonblocking_(std::exchange(other.nonblocking_, false)) {}
  ReadPipe& operator=(ReadPipe&& other) noexcept {
    if (this != &other) {
      close();
      handle_ = std::exchange(other.handle_, -1);
      nonblocking_ = std::exchange(other.nonblocking_, false);
    }
    return *this;
  }
  ReadPipe(const ReadPipe&) = delete;
  ReadPipe& operator=(const ReadPipe&) = delete;
  ~ReadPipe() { close(); }

  // Reads up to `size` bytes, repeating interrupted reads: the count, 0 at
  // end of input, or -1 on failure.
  std::ptrdiff_t read(char* buffer, std::size_t size);
  // Like read, but never waits: kNothingWaiting when no bytes (and no end of
  // input) are there right now.
  static constexpr std::ptrdiff_t kNothingWaiting = -2;
  std::ptrdiff_t read_waiting(char* buffer, std::size_t size);
  void close();
  bool valid() const { return handle_ != -1; }

 private:
  std::intptr_t handle_ = -1;
  bool nonblocking_ = false;  // set by the first read_waiting where the OS needs it
};

struct LaunchSpec {
  // A path, or a bare name that is looked up on PATH.
  std::filesystem::path program;
  std::vector<std::string> args;
  // Set in the child's environment on top of ours (replacing same names).
  std::vector<std::pair<std::string, std::string>> env;
  // Inherit ours when none.
  std::optional<std::filesystem::path> working_dir;
  // The caller puts the child into a job right after spawn: on Windows it is
  // then created suspended and runs once assigned (or first waited for,
  // signalled or released), so not even a fast child starts a process outside
  // the job. Otherwise it runs at once. (On POSIX the keeper covers this.)
  bool joins_job = false;
};

// A started child: standard output and error on new pipes, standard input
// inherited, no console window, the root of a new process group. Destroying
// it closes what the shell holds of it and never stops the process.
class Child {
 public:
  struct Impl;
  explicit Child(std::unique_ptr<Impl> impl);
  Child(Child&&) noexcept;
  Child& operator=(Child&&) noexcept;
  ~Child();

  std::uint32_t pid() const;

  // The pipes, until taken out.
  std::optional<ReadPipe> stdout_pipe;
  std::optional<ReadPipe> stderr_pipe;

  // Without waiting: none while the process runs, else its exit code.
  Result<std::optional<std::int32_t>> try_wait();
  // Like try_wait, but waits up to `timeout` for the end first.
  Result<std::optional<std::int32_t>> wait_for(std::chrono::milliseconds timeout);
  // Blocks until the process has ended.
  Result<std::int32_t> wait();
  // The console break: CTRL_BREAK_EVENT to the child's process group on
  // Windows, SIGTERM to it on POSIX.
  bool send_break();
  // Ends the process itself (not its descendants) with `exit_code` where the
  // OS allows choosing one (POSIX: SIGKILL).
  bool kill(int exit_code);

  Impl& impl() { return *impl_; }

 private:
  std::unique_ptr<Impl> impl_;
};

// Fails with kNulRefused when a text of the launch holds a NUL.
Result<Child> spawn(const LaunchSpec& spec);

// Whether a text of a launch holds a NUL.
inline bool holds_nul(const std::filesystem::path& program, const std::vector<std::string>& args) {
  if (path_holds_nul(program)) return true;
  for (const auto& a : args)
    if (holds_nul(a)) return true;
  return false;
}
inline bool holds_nul(const LaunchSpec& spec) {
  if (holds_nul(spec.program, spec.args) || (spec.working_dir && path_holds_nul(*spec.working_dir))) return true;
  for (const auto& [name, value] : spec.env)
    if (holds_nul(name) || holds_nul(value)) return true;
  return false;
}

// A set of process trees that ends with the job: terminate() ends every
// process in it, and so does the end of the job's owner (kill on job close).
class ProcessJob {
 public:
  struct Impl;
  static Result<std::unique_ptr<ProcessJob>> create();
  explicit ProcessJob(std::unique_ptr<Impl> impl);
  ~ProcessJob();  // ends every process still in the job
  ProcessJob(const ProcessJob&) = delete;
  ProcessJob& operator=(const ProcessJob&) = delete;

  // Puts a child (with every process it starts from now on) into the job.
  Result<bool> assign(Child& child);
  // Ends every process in the job; returns once they have ended (POSIX) or
  // the termination was requested (Windows).
  void terminate(int exit_code);

 private:
  std::unique_ptr<Impl> impl_;
};

// Starts a program with arguments (no shell) as an ordinary detached child:
// not kept, not in any job, its standard streams inherited. Returns once it
// has been started, or the error text (kNulRefused as spawn).
Result<bool> spawn_detached(const std::filesystem::path& program, const std::vector<std::string>& args);

// Opens a folder in the desktop's file manager: xdg-open on Linux, explorer
// on Windows, the path as its one argument, detached as above.
Result<bool> open_in_file_manager(const std::filesystem::path& folder);

// The running program's executable, when the OS tells.
std::optional<std::filesystem::path> current_exe();

// The variable's value when it is set and valid UTF-8; none otherwise.
std::optional<std::string> env_utf8(const char* name);
// Whether the variable is set at all (any value, also empty or not UTF-8).
bool env_present(const char* name);

// Sets a variable of our own environment (and so of children started later).
bool set_env_utf8(const char* name, const std::string& value);

}  // namespace platform
