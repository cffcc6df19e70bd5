// Linux implementation of platform/process.h. See the header for the keeper
// design that makes a job end with the shell.
#if defined(__linux__)

#include "platform/process.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <system_error>

#include "platform/utf8.h"
#include "runtime/panic.h"

extern char** environ;

namespace platform {

std::string os_error_text(int code) {
  return std::error_code(code, std::generic_category()).message() + " (os error " + std::to_string(code) + ")";
}


namespace {

// Waits until the pipe has bytes or has ended; false on failure.
bool wait_readable(int fd) {
  struct pollfd p {fd, POLLIN, 0};
  for (;;) {
    const int ready = ::poll(&p, 1, -1);
    if (ready > 0) return true;
    if (ready < 0 && errno != EINTR) return false;
  }
}

}  // namespace

// Once read_waiting has made the pipe non-blocking, read waits for it itself.
std::ptrdiff_t ReadPipe::read(char* buffer, std::size_t size) {
  for (;;) {
    const ssize_t n = ::read(static_cast<int>(handle_), buffer, size);
    if (n >= 0) return n;
    if (errno == EAGAIN && nonblocking_) {
      if (!wait_readable(static_cast<int>(handle_))) return -1;
      continue;
    }
    if (errno != EINTR) return -1;
  }
}

std::ptrdiff_t ReadPipe::read_waiting(char* buffer, std::size_t size) {
  const int fd = static_cast<int>(handle_);
  if (!nonblocking_) {
    // Our end only: the writer's end is a description of its own.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0) return -1;
    nonblocking_ = true;
  }
  for (;;) {
    const ssize_t n = ::read(fd, buffer, size);
    if (n >= 0) return n;
    if (errno == EAGAIN) return kNothingWaiting;
    if (errno != EINTR) return -1;
  }
}

void ReadPipe::close() {
  if (handle_ != -1) ::close(static_cast<int>(std::exchange(handle_, -1)));
}

namespace {

// ---- Shared with forked children: only async-signal-safe calls below. ----

// A failure report from a forked child to the parent over a CLOEXEC pipe.
struct ForkReport {
  int stage;
  int error;
};

void write_full(int fd, const void* data, std::size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = ::write(fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    p += n;
    size -= static_cast<std::size_t>(n);
  }
}

void report_and_exit(int fd, int stage, int error, int code) {
  const ForkReport r{stage, error};
  write_full(fd, &r, sizeof r);
  ::_exit(code);
}

// Closes every descriptor from `first` upwards.
void close_from(int first) {
#if defined(SYS_close_range)
  if (::syscall(SYS_close_range, static_cast<unsigned>(first), ~0U, 0U) == 0) return;
#endif
  struct rlimit rl {};
  long limit = 65536;
  if (::getrlimit(RLIMIT_NOFILE, &rl) == 0 && rl.rlim_cur != RLIM_INFINITY && rl.rlim_cur < 65536)
    limit = static_cast<long>(rl.rlim_cur);
  for (long fd = first; fd < limit; ++fd) ::close(static_cast<int>(fd));
}

void reset_signals() {
  struct sigaction sa {};
  sa.sa_handler = SIG_DFL;
  for (int sig = 1; sig < NSIG; ++sig) {
    if (sig == SIGKILL || sig == SIGSTOP) continue;
    ::sigaction(sig, &sa, nullptr);
  }
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
}

enum Stage { kStageFork = 1, kStageChdir = 2, kStageExec = 3, kStageSetup = 4 };

// Fixed descriptor slots inside the keeper.
constexpr int kOutW = 3, kErrW = 4, kReportW = 5, kStatusW = 6, kControl = 7, kFirstFree = 8;

// Everything the forked processes need, prepared before fork.
struct ForkPlan {
  const char* path = nullptr;
  char* const* argv = nullptr;
  char* const* envp = nullptr;
  const char* cwd = nullptr;
  int fds[5] = {-1, -1, -1, -1, -1};  // out_w, err_w, report_w, status_w, control
};

// Parses the parent pid out of /proc/<pid>/stat; -1 on failure.
pid_t read_ppid(const char* pid_name) {
  char path[64] = "/proc/";
  std::size_t len = 6;
  for (const char* p = pid_name; *p && len < 40; ++p) path[len++] = *p;
  const char tail[] = "/stat";
  for (std::size_t k = 0; k < sizeof tail; ++k) path[len++] = tail[k];
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  char buf[512];
  const ssize_t n = ::read(fd, buf, sizeof buf - 1);
  ::close(fd);
  if (n <= 0) return -1;
  buf[n] = 0;
  // "pid (comm) S ppid ...": comm may hold spaces and ')', so take the last ')'.
  char* close_paren = nullptr;
  for (char* p = buf; *p; ++p)
    if (*p == ')') close_paren = p;
  if (!close_paren || close_paren[1] != ' ' || !close_paren[2] || close_paren[3] != ' ') return -1;
  pid_t ppid = 0;
  for (char* p = close_paren + 4; *p >= '0' && *p <= '9'; ++p) ppid = ppid * 10 + (*p - '0');
  return ppid;
}

struct LinuxDirent64 {
  ino64_t d_ino;
  off64_t d_off;
  unsigned short d_reclen;
  unsigned char d_type;
  char d_name[];
};

constexpr int kMaxKnown = 4096;
pid_t g_known[kMaxKnown];  // used only inside a keeper

// SIGKILLs every descendant of the calling process that /proc shows now.
void kill_descendants_once() {
  int known = 0;
  g_known[known++] = ::getpid();
  bool grew = true;
  while (grew) {
    grew = false;
    const int dir = ::open("/proc", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return;
    alignas(8) char buf[8192];
    for (;;) {
      const long n = ::syscall(SYS_getdents64, dir, buf, sizeof buf);
      if (n <= 0) break;
      for (long off = 0; off < n;) {
        auto* d = reinterpret_cast<LinuxDirent64*>(buf + off);
        off += d->d_reclen;
        if (d->d_name[0] < '1' || d->d_name[0] > '9') continue;
        pid_t pid = 0;
        bool numeric = true;
        for (const char* p = d->d_name; *p; ++p) {
          if (*p < '0' || *p > '9') numeric = false;
          else pid = pid * 10 + (*p - '0');
        }
        if (!numeric) continue;
        bool seen = false;
        for (int k = 0; k < known && !seen; ++k) seen = g_known[k] == pid;
        if (seen) continue;
        const pid_t ppid = read_ppid(d->d_name);
        bool ours = false;
        for (int k = 0; k < known && !ours; ++k) ours = g_known[k] == ppid;
        if (!ours) continue;
        ::kill(pid, SIGKILL);
        if (known < kMaxKnown) {
          g_known[known++] = pid;
          grew = true;
        }
      }
    }
    ::close(dir);
  }
}

void sigchld_noop(int) {}

// The keeper's life after it has started the child `child`. Never returns.
[[noreturn]] void keeper_loop(pid_t child) {
  bool child_reaped = false;
  bool released = false;  // the shell let go of the child
  int lifeline = -1;
  int control = kControl;
  int status_fd = kStatusW;

  const auto report_status = [&](int wait_status) {
    child_reaped = true;
    write_full(status_fd, &wait_status, sizeof wait_status);
    ::close(status_fd);
    status_fd = -1;
  };
  // Kills the whole subtree and reaps it; orphans reparent to us (we are a
  // subreaper), so once waitpid says there are no children none is left.
  const auto kill_tree_and_exit = [&]() {
    for (;;) {
      kill_descendants_once();
      int st = 0;
      const pid_t r = ::waitpid(-1, &st, 0);
      if (r < 0 && errno == ECHILD) break;
      if (r == child && !child_reaped) report_status(st);
    }
    ::_exit(0);
  };

  sigset_t unblocked;
  ::sigprocmask(SIG_SETMASK, nullptr, &unblocked);
  sigdelset(&unblocked, SIGCHLD);

  for (;;) {
    int st = 0;
    pid_t r;
    while ((r = ::waitpid(-1, &st, WNOHANG)) > 0) {
      if (r == child && !child_reaped) report_status(st);
    }
    if (r < 0 && errno == ECHILD && child_reaped) ::_exit(0);  // nothing left to keep

    struct pollfd fds[2];
    int nfds = 0;
    int control_slot = -1, lifeline_slot = -1;
    if (control >= 0) {
      control_slot = nfds;
      fds[nfds++] = {control, POLLIN, 0};
    }
    if (lifeline >= 0) {
      lifeline_slot = nfds;
      fds[nfds++] = {lifeline, POLLIN, 0};
    }
    const int pr = ::ppoll(fds, static_cast<nfds_t>(nfds), nullptr, &unblocked);
    if (pr < 0) continue;  // EINTR: SIGCHLD, reap above

    if (lifeline_slot >= 0 && fds[lifeline_slot].revents) {
      char b;
      const ssize_t n = ::read(lifeline, &b, 1);
      if (n <= 0 && !(n < 0 && errno == EINTR)) kill_tree_and_exit();  // the job is gone
    }
    if (control_slot >= 0 && fds[control_slot].revents) {
      char cmd = 0;
      struct iovec iov {&cmd, 1};
      alignas(struct cmsghdr) char cbuf[CMSG_SPACE(sizeof(int))];
      struct msghdr msg {};
      msg.msg_iov = &iov;
      msg.msg_iovlen = 1;
      msg.msg_control = cbuf;
      msg.msg_controllen = sizeof cbuf;
      const ssize_t n = ::recvmsg(control, &msg, MSG_CMSG_CLOEXEC);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        // Closed without a release: the shell has ended before the child
        // joined a job, and nothing will ever end this tree, so end it now.
        // (The parent pid cannot tell: the socket closes before the dying
        // shell's children are reparented.)
        if (lifeline < 0 && !released) kill_tree_and_exit();
        ::close(control);  // keep going without commands
        control = -1;
        continue;
      }
      int passed = -1;
      for (struct cmsghdr* c = CMSG_FIRSTHDR(&msg); c; c = CMSG_NXTHDR(&msg, c)) {
        if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_RIGHTS)
          std::memcpy(&passed, CMSG_DATA(c), sizeof passed);
      }
      switch (cmd) {
        case 'A':  // joined a job: its lifeline
          if (passed >= 0) {
            if (lifeline >= 0) ::close(lifeline);
            lifeline = passed;
            passed = -1;
          }
          break;
        case 'B':  // console break: the child's process group
          ::kill(-child, SIGTERM);
          break;
        case 'T':
          if (!child_reaped) ::kill(child, SIGKILL);
          break;
        case 'K':
          kill_tree_and_exit();
          break;
        case 'R':
          released = true;
          break;
        default:
          break;
      }
      if (passed >= 0) ::close(passed);
    }
  }
}

// The keeper: a fork of the shell that never execs. Never returns.
[[noreturn]] void keeper_main(const ForkPlan& plan) {
  // Move our descriptors to fixed slots and close everything else we
  // inherited from the shell.
  int tmp[5];
  for (int i = 0; i < 5; ++i) {
    tmp[i] = ::fcntl(plan.fds[i], F_DUPFD_CLOEXEC, kFirstFree);
    if (tmp[i] < 0) report_and_exit(plan.fds[2], kStageSetup, errno, 1);
  }
  for (int i = 0; i < 5; ++i) {
    if (::dup3(tmp[i], kOutW + i, O_CLOEXEC) < 0) report_and_exit(tmp[2], kStageSetup, errno, 1);
  }
  close_from(kFirstFree);

  ::setpgid(0, 0);  // out of the shell's group: terminal signals are not ours
  ::prctl(PR_SET_NAME, "corvane-keeper", 0, 0, 0);
  ::prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0);

  struct sigaction ign {};
  ign.sa_handler = SIG_IGN;
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGUSR1, SIGUSR2}) ::sigaction(sig, &ign, nullptr);
  struct sigaction chld {};
  chld.sa_handler = sigchld_noop;
  ::sigaction(SIGCHLD, &chld, nullptr);
  sigset_t block;
  sigemptyset(&block);
  sigaddset(&block, SIGCHLD);
  ::sigprocmask(SIG_BLOCK, &block, nullptr);

  const pid_t child = ::fork();
  if (child < 0) report_and_exit(kReportW, kStageFork, errno, 1);
  if (child == 0) {
    reset_signals();
    ::setpgid(0, 0);  // the root of a new process group
    ::dup2(kOutW, STDOUT_FILENO);
    ::dup2(kErrW, STDERR_FILENO);
    if (plan.cwd && ::chdir(plan.cwd) != 0) report_and_exit(kReportW, kStageChdir, errno, 127);
    ::execve(plan.path, plan.argv, plan.envp);
    report_and_exit(kReportW, kStageExec, errno, 127);
  }
  write_full(kStatusW, &child, sizeof child);
  // We write nothing ourselves; let go of the shell's standard streams.
  const int null_fd = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  if (null_fd >= 0) {
    for (int fd = 0; fd <= 2; ++fd) ::dup2(null_fd, fd);
    ::close(null_fd);
  }
  ::close(kOutW);
  ::close(kErrW);
  ::close(kReportW);
  keeper_loop(child);
}

// ---- Shell side. ----

class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  Fd(Fd&& o) noexcept : fd_(std::exchange(o.fd_, -1)) {}
  Fd& operator=(Fd&& o) noexcept {
    reset(std::exchange(o.fd_, -1));
    return *this;
  }
  ~Fd() { reset(); }
  int get() const { return fd_; }
  int release() { return std::exchange(fd_, -1); }
  void reset(int fd = -1) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }

 private:
  int fd_ = -1;
};

bool make_pipe(Fd& r, Fd& w) {
  int p[2];
  if (::pipe2(p, O_CLOEXEC) != 0) return false;
  r.reset(p[0]);
  w.reset(p[1]);
  return true;
}

bool is_executable_file(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// The program's path: as given when it holds a slash, else found on PATH.
Result<std::string> resolve_program(const std::filesystem::path& program) {
  const std::string name = program.string();
  if (name.empty()) return Result<std::string>::failure(os_error_text(ENOENT));
  if (name.find('/') != std::string::npos) return name;
  const char* path_env = std::getenv("PATH");
  const std::string search = path_env ? path_env : "/usr/local/bin:/usr/bin:/bin";
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = search.find(':', start);
    std::string dir = search.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (dir.empty()) dir = ".";
    const std::string candidate = dir + "/" + name;
    if (is_executable_file(candidate)) return candidate;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return Result<std::string>::failure(os_error_text(ENOENT));
}

// Owns the strings and pointer arrays handed to execve.
struct ExecStrings {
  std::vector<std::string> argv_s, envp_s;
  std::vector<char*> argv, envp;

  ExecStrings(const std::string& argv0, const std::vector<std::string>& args,
              const std::vector<std::pair<std::string, std::string>>& env) {
    argv_s.push_back(argv0);
    argv_s.insert(argv_s.end(), args.begin(), args.end());
    for (char** e = environ; e && *e; ++e) {
      const std::string_view entry(*e);
      const std::string_view name = entry.substr(0, entry.find('='));
      bool replaced = false;
      for (const auto& kv : env) replaced = replaced || kv.first == name;
      if (!replaced) envp_s.emplace_back(entry);
    }
    for (const auto& kv : env) envp_s.push_back(kv.first + "=" + kv.second);
    for (auto& s : argv_s) argv.push_back(s.data());
    argv.push_back(nullptr);
    for (auto& s : envp_s) envp.push_back(s.data());
    envp.push_back(nullptr);
  }
};

// Reads a fork report; none at end of input (the exec succeeded).
std::optional<ForkReport> read_report(int fd) {
  ForkReport r{};
  std::size_t got = 0;
  while (got < sizeof r) {
    const ssize_t n = ::read(fd, reinterpret_cast<char*>(&r) + got, sizeof r - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  if (got < sizeof r) return std::nullopt;
  return r;
}

bool read_exact(int fd, void* data, std::size_t size) {
  std::size_t got = 0;
  while (got < size) {
    const ssize_t n = ::read(fd, static_cast<char*>(data) + got, size - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    got += static_cast<std::size_t>(n);
  }
  return true;
}

// Our children that nobody waits for (keepers, detached programs) are
// reaped by a thread of their own so that they leave no zombie.
void reap_in_background(pid_t pid) {
  try {
    runtime::spawn_detached("process-reaper", [pid] {
      int st;
      while (::waitpid(pid, &st, 0) < 0 && errno == EINTR) {
      }
    });
  } catch (const std::exception&) {
    // Without a thread it stays a zombie until we exit.
  }
}

std::int32_t exit_code_from_wait_status(int st) {
  if (WIFEXITED(st)) return WEXITSTATUS(st);
  if (WIFSIGNALED(st)) return -WTERMSIG(st);
  return -1;
}

bool send_command(int fd, char cmd, int pass_fd = -1) {
  struct iovec iov {&cmd, 1};
  alignas(struct cmsghdr) char cbuf[CMSG_SPACE(sizeof(int))];
  struct msghdr msg {};
  msg.msg_iov = &iov;
  msg.msg_iovlen = 1;
  if (pass_fd >= 0) {
    std::memset(cbuf, 0, sizeof cbuf);
    msg.msg_control = cbuf;
    msg.msg_controllen = sizeof cbuf;
    struct cmsghdr* c = CMSG_FIRSTHDR(&msg);
    c->cmsg_level = SOL_SOCKET;
    c->cmsg_type = SCM_RIGHTS;
    c->cmsg_len = CMSG_LEN(sizeof(int));
    std::memcpy(CMSG_DATA(c), &pass_fd, sizeof pass_fd);
  }
  for (;;) {
    const ssize_t n = ::sendmsg(fd, &msg, MSG_NOSIGNAL);
    if (n == 1) return true;
    if (n < 0 && errno == EINTR) continue;
    return false;
  }
}

}  // namespace

struct Child::Impl {
  pid_t pid = -1;
  Fd control;  // commands to the keeper
  Fd status;   // the keeper reports the child's wait status here
  std::optional<std::int32_t> exit_code;

  // Let go of the child: its keeper then outlives our end of the socket.
  ~Impl() {
    if (control.get() >= 0) send_command(control.get(), 'R');
  }

  // Reads the status when it is there; waits up to timeout_ms (-1: forever).
  Result<std::optional<std::int32_t>> poll_status(int timeout_ms) {
    if (exit_code) return std::optional<std::int32_t>(exit_code);
    struct pollfd p {status.get(), POLLIN, 0};
    int pr;
    do {
      pr = ::poll(&p, 1, timeout_ms);
    } while (pr < 0 && errno == EINTR);
    if (pr < 0) return Result<std::optional<std::int32_t>>::failure(os_error_text(errno));
    if (pr == 0) return std::optional<std::int32_t>();
    int st = 0;
    if (!read_exact(status.get(), &st, sizeof st))
      return Result<std::optional<std::int32_t>>::failure("the process keeper ended without the exit status");
    exit_code = exit_code_from_wait_status(st);
    return std::optional<std::int32_t>(exit_code);
  }
};

Child::Child(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Child::Child(Child&&) noexcept = default;
Child& Child::operator=(Child&&) noexcept = default;
Child::~Child() = default;

std::uint32_t Child::pid() const { return static_cast<std::uint32_t>(impl_->pid); }

Result<std::optional<std::int32_t>> Child::try_wait() { return impl_->poll_status(0); }

Result<std::optional<std::int32_t>> Child::wait_for(std::chrono::milliseconds timeout) {
  return impl_->poll_status(static_cast<int>(std::max<std::int64_t>(0, timeout.count())));
}

Result<std::int32_t> Child::wait() {
  auto r = impl_->poll_status(-1);
  if (!r) return Result<std::int32_t>::failure(r.error());
  return **r;
}

bool Child::send_break() { return send_command(impl_->control.get(), 'B'); }

bool Child::kill(int) { return send_command(impl_->control.get(), 'T'); }

Result<Child> spawn(const LaunchSpec& spec) {
  using R = Result<Child>;
  if (holds_nul(spec)) return R::failure(kNulRefused);
  auto path = resolve_program(spec.program);
  if (!path) return R::failure(path.error());
  ExecStrings strings(spec.program.string(), spec.args, spec.env);
  const std::string cwd = spec.working_dir ? spec.working_dir->string() : std::string();

  Fd out_r, out_w, err_r, err_w, rep_r, rep_w, st_r, st_w;
  if (!make_pipe(out_r, out_w) || !make_pipe(err_r, err_w) || !make_pipe(rep_r, rep_w) || !make_pipe(st_r, st_w))
    return R::failure(os_error_text(errno));
  int sv[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0) return R::failure(os_error_text(errno));
  Fd control(sv[0]), control_k(sv[1]);

  ForkPlan plan;
  plan.path = path->c_str();
  plan.argv = strings.argv.data();
  plan.envp = strings.envp.data();
  plan.cwd = spec.working_dir ? cwd.c_str() : nullptr;
  plan.fds[0] = out_w.get();
  plan.fds[1] = err_w.get();
  plan.fds[2] = rep_w.get();
  plan.fds[3] = st_w.get();
  plan.fds[4] = control_k.get();

  const pid_t keeper = ::fork();
  if (keeper < 0) return R::failure(os_error_text(errno));
  if (keeper == 0) keeper_main(plan);
  reap_in_background(keeper);
  out_w.reset();
  err_w.reset();
  rep_w.reset();
  st_w.reset();
  control_k.reset();

  if (const auto report = read_report(rep_r.get())) return R::failure(os_error_text(report->error));
  pid_t pid = -1;
  if (!read_exact(st_r.get(), &pid, sizeof pid)) return R::failure("the process keeper did not start");

  auto impl = std::make_unique<Child::Impl>();
  impl->pid = pid;
  impl->control = std::move(control);
  impl->status = std::move(st_r);
  Child child(std::move(impl));
  child.stdout_pipe.emplace(out_r.release());
  child.stderr_pipe.emplace(err_r.release());
  return child;
}

struct ProcessJob::Impl {
  Fd lifeline_r, lifeline_w;  // the keepers hold the read end; we hold the only write end
  std::mutex mu;
  std::vector<Fd> members;  // our own copies of the keepers' control sockets
};

Result<std::unique_ptr<ProcessJob>> ProcessJob::create() {
  auto impl = std::make_unique<Impl>();
  if (!make_pipe(impl->lifeline_r, impl->lifeline_w))
    return Result<std::unique_ptr<ProcessJob>>::failure(os_error_text(errno));
  return std::make_unique<ProcessJob>(std::move(impl));
}

ProcessJob::ProcessJob(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

// Closing the lifeline's write end makes every keeper kill its subtree.
ProcessJob::~ProcessJob() = default;

Result<bool> ProcessJob::assign(Child& child) {
  const int own = ::fcntl(child.impl().control.get(), F_DUPFD_CLOEXEC, 0);
  if (own < 0) return Result<bool>::failure(os_error_text(errno));
  Fd member(own);
  if (!send_command(member.get(), 'A', impl_->lifeline_r.get())) {
    // The keeper has gone: the whole tree has already ended.
    if (errno == EPIPE || errno == ECONNRESET) return true;
    return Result<bool>::failure(os_error_text(errno));
  }
  std::lock_guard<std::mutex> lock(impl_->mu);
  // Forget keepers that have ended.
  std::erase_if(impl_->members, [](const Fd& m) {
    struct pollfd p {m.get(), POLLIN, 0};
    return ::poll(&p, 1, 0) == 1 && (p.revents & (POLLHUP | POLLERR));
  });
  impl_->members.push_back(std::move(member));
  return true;
}

void ProcessJob::terminate(int) {
  std::vector<Fd> members;
  {
    std::lock_guard<std::mutex> lock(impl_->mu);
    members.swap(impl_->members);
  }
  for (const Fd& m : members) send_command(m.get(), 'K');
  // Each keeper closes its socket once its subtree is gone.
  for (const Fd& m : members) {
    for (int round = 0; round < 100; ++round) {
      struct pollfd p {m.get(), POLLIN, 0};
      if (::poll(&p, 1, 100) <= 0) continue;
      char buf[16];
      const ssize_t n = ::recv(m.get(), buf, sizeof buf, MSG_DONTWAIT);
      if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) break;
    }
  }
}

Result<bool> spawn_detached(const std::filesystem::path& program, const std::vector<std::string>& args) {
  if (holds_nul(program, args)) return Result<bool>::failure(kNulRefused);
  auto path = resolve_program(program);
  if (!path) return Result<bool>::failure(path.error());
  ExecStrings strings(program.string(), args, {});
  Fd rep_r, rep_w;
  if (!make_pipe(rep_r, rep_w)) return Result<bool>::failure(os_error_text(errno));
  const char* exec_path = path->c_str();
  const int report_fd = rep_w.get();
  const pid_t pid = ::fork();
  if (pid < 0) return Result<bool>::failure(os_error_text(errno));
  if (pid == 0) {
    reset_signals();
    ::execve(exec_path, strings.argv.data(), strings.envp.data());
    report_and_exit(report_fd, kStageExec, errno, 127);
  }
  reap_in_background(pid);
  rep_w.reset();
  if (const auto report = read_report(rep_r.get())) return Result<bool>::failure(os_error_text(report->error));
  return true;
}

Result<bool> open_in_file_manager(const std::filesystem::path& folder) {
  return spawn_detached("xdg-open", {folder.string()});
}

std::optional<std::filesystem::path> current_exe() {
  std::error_code ec;
  auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return std::nullopt;
  return p;
}

std::optional<std::string> env_utf8(const char* name) {
  const char* v = std::getenv(name);
  if (!v || !is_valid_utf8(v)) return std::nullopt;
  return std::string(v);
}

bool env_present(const char* name) { return std::getenv(name) != nullptr; }

bool set_env_utf8(const char* name, const std::string& value) { return ::setenv(name, value.c_str(), 1) == 0; }

}  // namespace platform

#endif  // __linux__
