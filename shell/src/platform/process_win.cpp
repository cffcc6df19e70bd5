// Win32 implementation of platform/process.h: CreateProcessW with the two
// output pipes as the only inherited handles, job objects and console
// control events.
//
// A child that joins a job is created suspended. ProcessJob::assign() puts it
// into the job and then lets it run, so not even a fast child can start a
// process outside the job. One that is never assigned starts running at the
// first other call on it (try_wait, wait, send_break, kill) or when it is
// released; reading its pipes alone does not start it.
#include "platform/process.h"

#include <windows.h>

#include <algorithm>
#include <mutex>

#include "platform/win32_text.h"

namespace platform {

namespace {

HANDLE as_handle(std::intptr_t h) { return reinterpret_cast<HANDLE>(h); }

class Handle {
 public:
  Handle() = default;
  explicit Handle(HANDLE h) : h_(h) {}
  Handle(Handle&& o) noexcept : h_(std::exchange(o.h_, nullptr)) {}
  Handle& operator=(Handle&& o) noexcept {
    reset(std::exchange(o.h_, nullptr));
    return *this;
  }
  ~Handle() { reset(); }
  HANDLE get() const { return h_; }
  HANDLE release() { return std::exchange(h_, nullptr); }
  void reset(HANDLE h = nullptr) {
    if (h_ && h_ != INVALID_HANDLE_VALUE) CloseHandle(h_);
    h_ = h;
  }
  explicit operator bool() const { return h_ && h_ != INVALID_HANDLE_VALUE; }

 private:
  HANDLE h_ = nullptr;
};

// One argument as CommandLineToArgvW and the C runtime read it back.
void append_argument(std::wstring& line, const std::wstring& arg) {
  if (!line.empty()) line += L' ';
  if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
    line += arg;
    return;
  }
  line += L'"';
  for (auto it = arg.begin();; ++it) {
    std::size_t backslashes = 0;
    while (it != arg.end() && *it == L'\\') {
      ++it;
      ++backslashes;
    }
    if (it == arg.end()) {
      line.append(backslashes * 2, L'\\');
      break;
    }
    if (*it == L'"') {
      line.append(backslashes * 2 + 1, L'\\');
    } else {
      line.append(backslashes, L'\\');
    }
    line += *it;
  }
  line += L'"';
}

// argv[0] never holds a quote; quoting keeps blanks in the program path.
std::wstring command_line(const std::wstring& program, const std::vector<std::string>& args) {
  std::wstring line = L"\"" + program + L"\"";
  for (const auto& a : args) append_argument(line, win32::widen(a));
  return line;
}

bool has_separator(const std::wstring& s) { return s.find_first_of(L"\\/:") != std::wstring::npos; }

std::wstring env_name(const std::wstring& entry) {
  // "=C:=C:\dir" entries keep their leading '=' in the name.
  const std::size_t eq = entry.find(L'=', 1);
  return entry.substr(0, eq);
}

bool same_name(const std::wstring& a, const std::wstring& b) {
  return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()), TRUE) ==
         CSTR_EQUAL;
}

// Our environment with `extra` set on top (names compare case-insensitively),
// sorted by name as Windows keeps it, as a double-NUL-terminated block.
std::wstring environment_block(const std::vector<std::pair<std::string, std::string>>& extra) {
  std::vector<std::wstring> entries;
  std::vector<std::wstring> names;
  for (const auto& kv : extra) names.push_back(win32::widen(kv.first));
  if (wchar_t* env = GetEnvironmentStringsW()) {
    for (const wchar_t* p = env; *p; p += wcslen(p) + 1) {
      std::wstring entry(p);
      const std::wstring name = env_name(entry);
      if (std::none_of(names.begin(), names.end(), [&](const std::wstring& n) { return same_name(n, name); }))
        entries.push_back(std::move(entry));
    }
    FreeEnvironmentStringsW(env);
  }
  for (std::size_t i = 0; i < extra.size(); ++i) entries.push_back(names[i] + L"=" + win32::widen(extra[i].second));
  std::stable_sort(entries.begin(), entries.end(), [](const std::wstring& a, const std::wstring& b) {
    const std::wstring na = env_name(a), nb = env_name(b);
    return CompareStringOrdinal(na.c_str(), static_cast<int>(na.size()), nb.c_str(), static_cast<int>(nb.size()),
                                TRUE) == CSTR_LESS_THAN;
  });
  std::wstring block;
  for (const auto& e : entries) {
    block += e;
    block += L'\0';
  }
  if (entries.empty()) block += L'\0';
  block += L'\0';
  return block;
}

// A pipe whose write end (only) is inheritable.
bool make_output_pipe(Handle& read_end, Handle& write_end) {
  HANDLE r = nullptr, w = nullptr;
  if (!CreatePipe(&r, &w, nullptr, 0)) return false;
  read_end.reset(r);
  write_end.reset(w);
  return SetHandleInformation(w, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT) != 0;
}

// Our standard input as an inheritable duplicate, when we have one.
Handle inheritable_stdin() {
  const HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
  if (!in || in == INVALID_HANDLE_VALUE) return Handle();
  HANDLE dup = nullptr;
  if (!DuplicateHandle(GetCurrentProcess(), in, GetCurrentProcess(), &dup, 0, TRUE, DUPLICATE_SAME_ACCESS))
    return Handle();
  return Handle(dup);
}

// A path for CreateProcessW, which takes neither the extended-length form
// nor more than MAX_PATH characters for the program and the working
// directory: the plain form, else the short (8.3) name when that fits.
std::wstring process_path(const std::filesystem::path& path) {
  const std::wstring full = win32::api_path(path);
  if (full.rfind(L"\\\\?\\", 0) != 0) return full;
  const bool unc = full.rfind(L"\\\\?\\UNC\\", 0) == 0;
  const std::wstring plain = unc ? L"\\\\" + full.substr(8) : full.substr(4);
  if (plain.size() < MAX_PATH) return plain;
  std::wstring shorter(32768, L'\0');
  const DWORD n = GetShortPathNameW(full.c_str(), shorter.data(), static_cast<DWORD>(shorter.size()));
  if (n == 0 || n >= shorter.size()) return full;
  shorter.resize(n);
  if (shorter.rfind(L"\\\\?\\UNC\\", 0) == 0) shorter = L"\\\\" + shorter.substr(8);
  else if (shorter.rfind(L"\\\\?\\", 0) == 0) shorter = shorter.substr(4);
  return shorter.size() < MAX_PATH ? shorter : full;
}

// The program as CreateProcessW's application name: none for a bare name
// (then the system searches for it, appending ".exe"), else the path.
std::optional<std::wstring> application_name(const std::filesystem::path& program) {
  if (!has_separator(program.native())) return std::nullopt;
  return process_path(program);
}

}  // namespace


std::ptrdiff_t ReadPipe::read(char* buffer, std::size_t size) {
  DWORD got = 0;
  const DWORD want = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
  if (ReadFile(as_handle(handle_), buffer, want, &got, nullptr)) return static_cast<std::ptrdiff_t>(got);
  const DWORD e = GetLastError();
  if (e == ERROR_BROKEN_PIPE || e == ERROR_HANDLE_EOF) return 0;
  return -1;
}

std::ptrdiff_t ReadPipe::read_waiting(char* buffer, std::size_t size) {
  DWORD waiting = 0;
  // A failed peek is a closed pipe or an error, which read reports at once.
  if (PeekNamedPipe(as_handle(handle_), nullptr, 0, nullptr, &waiting, nullptr) && waiting == 0)
    return kNothingWaiting;
  return read(buffer, waiting ? std::min<std::size_t>(size, waiting) : size);
}

void ReadPipe::close() {
  if (handle_ != -1) CloseHandle(as_handle(std::exchange(handle_, -1)));
}

struct Child::Impl {
  Handle process;
  Handle thread;
  DWORD pid = 0;
  bool suspended = false;
  std::optional<std::int32_t> exit_code;

  void run() {
    if (suspended) {
      ResumeThread(thread.get());
      suspended = false;
    }
  }
};

Child::Child(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Child::Child(Child&&) noexcept = default;
Child& Child::operator=(Child&& other) noexcept {
  if (this != &other) {
    if (impl_) impl_->run();
    impl_ = std::move(other.impl_);
  }
  return *this;
}
Child::~Child() {
  if (impl_) impl_->run();
}

std::uint32_t Child::pid() const { return impl_->pid; }

Result<std::optional<std::int32_t>> Child::try_wait() {
  using R = Result<std::optional<std::int32_t>>;
  impl_->run();
  if (impl_->exit_code) return std::optional<std::int32_t>(impl_->exit_code);
  const DWORD w = WaitForSingleObject(impl_->process.get(), 0);
  if (w == WAIT_TIMEOUT) return std::optional<std::int32_t>();
  if (w != WAIT_OBJECT_0) return R::failure(win32::last_error_text());
  DWORD code = 0;
  if (!GetExitCodeProcess(impl_->process.get(), &code)) return R::failure(win32::last_error_text());
  impl_->exit_code = static_cast<std::int32_t>(code);  // 3221225477 reads -1073741819
  return std::optional<std::int32_t>(impl_->exit_code);
}

Result<std::optional<std::int32_t>> Child::wait_for(std::chrono::milliseconds timeout) {
  impl_->run();
  if (!impl_->exit_code) {
    const auto ms = static_cast<DWORD>(std::clamp<std::int64_t>(timeout.count(), 0, INFINITE - 1));
    if (WaitForSingleObject(impl_->process.get(), ms) == WAIT_FAILED)
      return Result<std::optional<std::int32_t>>::failure(win32::last_error_text());
  }
  return try_wait();
}

Result<std::int32_t> Child::wait() {
  impl_->run();
  if (WaitForSingleObject(impl_->process.get(), INFINITE) == WAIT_FAILED)
    return Result<std::int32_t>::failure(win32::last_error_text());
  auto r = try_wait();
  if (!r) return Result<std::int32_t>::failure(r.error());
  if (!r->has_value()) return Result<std::int32_t>::failure("the process has not ended");
  return **r;
}

bool Child::send_break() {
  impl_->run();
  if (GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT, impl_->pid)) return true;
  // The break only reaches a console the caller is attached to. A program
  // without a console of its own (the desktop program) borrows the child's
  // for the call.
  static std::mutex console_mu;
  std::lock_guard lock(console_mu);
  if (!AttachConsole(impl_->pid)) return false;
  const bool sent = GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT, impl_->pid) != 0;
  FreeConsole();
  return sent;
}

bool Child::kill(int exit_code) {
  impl_->run();
  return TerminateProcess(impl_->process.get(), static_cast<UINT>(exit_code)) != 0;
}

Result<Child> spawn(const LaunchSpec& spec) {
  using R = Result<Child>;
  if (holds_nul(spec)) return R::failure(kNulRefused);
  const std::wstring program = spec.program.native();
  if (program.empty()) return R::failure(win32::error_text(ERROR_FILE_NOT_FOUND));
  const std::optional<std::wstring> app = application_name(spec.program);
  std::wstring line = command_line(program, spec.args);
  std::wstring env = environment_block(spec.env);
  std::optional<std::wstring> cwd;
  if (spec.working_dir) cwd = process_path(*spec.working_dir);

  Handle out_r, out_w, err_r, err_w;
  if (!make_output_pipe(out_r, out_w) || !make_output_pipe(err_r, err_w)) return R::failure(win32::last_error_text());
  Handle in = inheritable_stdin();

  // Only these handles reach the child.
  std::vector<HANDLE> inherit = {out_w.get(), err_w.get()};
  if (in) inherit.push_back(in.get());
  SIZE_T attr_size = 0;
  InitializeProcThreadAttributeList(nullptr, 1, 0, &attr_size);
  std::vector<char> attr_buf(attr_size);
  auto* attrs = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attr_buf.data());
  if (!InitializeProcThreadAttributeList(attrs, 1, 0, &attr_size)) return R::failure(win32::last_error_text());
  struct AttrGuard {
    LPPROC_THREAD_ATTRIBUTE_LIST a;
    ~AttrGuard() { DeleteProcThreadAttributeList(a); }
  } attr_guard{attrs};
  if (!UpdateProcThreadAttribute(attrs, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherit.data(),
                                 inherit.size() * sizeof(HANDLE), nullptr, nullptr))
    return R::failure(win32::last_error_text());

  STARTUPINFOEXW si{};
  si.StartupInfo.cb = sizeof si;
  si.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
  si.StartupInfo.hStdInput = in ? in.get() : nullptr;
  si.StartupInfo.hStdOutput = out_w.get();
  si.StartupInfo.hStdError = err_w.get();
  si.lpAttributeList = attrs;

  const DWORD flags = CREATE_NO_WINDOW | CREATE_NEW_PROCESS_GROUP | (spec.joins_job ? CREATE_SUSPENDED : 0) |
                      CREATE_UNICODE_ENVIRONMENT | EXTENDED_STARTUPINFO_PRESENT;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(app ? app->c_str() : nullptr, line.data(), nullptr, nullptr, TRUE, flags, env.data(),
                      cwd ? cwd->c_str() : nullptr, &si.StartupInfo, &pi))
    return R::failure(win32::last_error_text());

  auto impl = std::make_unique<Child::Impl>();
  impl->process.reset(pi.hProcess);
  impl->thread.reset(pi.hThread);
  impl->pid = pi.dwProcessId;
  impl->suspended = spec.joins_job;
  Child child(std::move(impl));
  child.stdout_pipe.emplace(reinterpret_cast<std::intptr_t>(out_r.release()));
  child.stderr_pipe.emplace(reinterpret_cast<std::intptr_t>(err_r.release()));
  return child;
}

struct ProcessJob::Impl {
  Handle job;
};

Result<std::unique_ptr<ProcessJob>> ProcessJob::create() {
  using R = Result<std::unique_ptr<ProcessJob>>;
  HANDLE job = CreateJobObjectW(nullptr, nullptr);
  if (!job) return R::failure(win32::last_error_text());
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits);  // result ignored
  auto impl = std::make_unique<Impl>();
  impl->job.reset(job);
  return std::make_unique<ProcessJob>(std::move(impl));
}

ProcessJob::ProcessJob(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

// Closing the last handle ends every process in the job (kill on job close).
ProcessJob::~ProcessJob() = default;

Result<bool> ProcessJob::assign(Child& child) {
  const bool ok = AssignProcessToJobObject(impl_->job.get(), child.impl().process.get()) != 0;
  const DWORD error = ok ? 0 : GetLastError();
  child.impl().run();
  if (!ok) return Result<bool>::failure(win32::error_text(error));
  return true;
}

void ProcessJob::terminate(int exit_code) { TerminateJobObject(impl_->job.get(), static_cast<UINT>(exit_code)); }

Result<bool> spawn_detached(const std::filesystem::path& program, const std::vector<std::string>& args) {
  if (holds_nul(program, args)) return Result<bool>::failure(kNulRefused);
  const std::optional<std::wstring> app = application_name(program);
  std::wstring line = command_line(program.native(), args);
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(app ? app->c_str() : nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                      &pi))
    return Result<bool>::failure(win32::last_error_text());
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return true;
}

Result<bool> open_in_file_manager(const std::filesystem::path& folder) {
  return spawn_detached("explorer", {win32::narrow(folder.native())});
}

std::optional<std::filesystem::path> current_exe() {
  std::wstring buf(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
    if (n == 0) return std::nullopt;
    if (n < buf.size()) {
      buf.resize(n);
      return std::filesystem::path(buf);
    }
    if (buf.size() >= 32768) return std::nullopt;
    buf.resize(buf.size() * 2);
  }
}

namespace {

// The variable's UTF-16 value; none when it is not set.
std::optional<std::wstring> env_wide(const char* name) {
  const std::wstring wname = win32::widen(name);
  std::wstring value(64, L'\0');
  for (;;) {
    SetLastError(ERROR_SUCCESS);
    const DWORD n = GetEnvironmentVariableW(wname.c_str(), value.data(), static_cast<DWORD>(value.size()));
    if (n == 0) {
      if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
      return std::wstring();  // set, empty
    }
    if (n < value.size()) {
      value.resize(n);
      return value;
    }
    value.resize(n);
  }
}

}  // namespace

std::optional<std::string> env_utf8(const char* name) {
  const auto v = env_wide(name);
  if (!v) return std::nullopt;
  return win32::narrow_strict(*v);
}

bool env_present(const char* name) { return env_wide(name).has_value(); }

bool set_env_utf8(const char* name, const std::string& value) {
  return SetEnvironmentVariableW(win32::widen(name).c_str(), win32::widen(value).c_str()) != 0;
}

}  // namespace platform
