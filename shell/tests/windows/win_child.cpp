// A child process for the Windows process tests, steered by key=value
// arguments:
//   out=TEXT, err=TEXT   write TEXT to standard output / error
//   record=PATH          write the arguments, working directory and the
//                        values of the variables named by env=NAME to PATH
//   env=NAME             (repeatable) a variable for record=
//   pid_file=PATH        write our process id to PATH
//   grandchild=PATH      start a copy of us that sleeps forever and writes
//                        its pid to PATH
//   job_owner=PATH       put a sleeping child of ours (with a grandchild) into
//                        a kill-on-close job, write "child grandchild" pids to
//                        PATH, then exit: the job's last handle closes
//   break_exit=N         exit with N on CTRL_BREAK_EVENT
//   sleep_ms=N           wait N ms (-1: forever) before exiting
//   exit_code=N          the exit code (an unsigned 32-bit number)
#include <windows.h>
#include <shellapi.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/process.h"
#include "platform/win32_text.h"

namespace {

using platform::win32::narrow;
using platform::win32::widen;

std::vector<std::wstring> g_args;
std::multimap<std::string, std::string> g_opts;
DWORD g_break_exit = 0;

bool has(const std::string& k) { return g_opts.count(k) > 0; }
std::string opt(const std::string& k) { return has(k) ? g_opts.find(k)->second : std::string(); }

void write_handle(DWORD which, const std::string& text) {
  DWORD done = 0;
  WriteFile(GetStdHandle(which), text.data(), static_cast<DWORD>(text.size()), &done, nullptr);
}

void write_file(const std::string& path, const std::string& text) {
  const std::wstring tmp = widen(path + ".tmp");
  const HANDLE h = CreateFileW(tmp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) std::exit(90);
  DWORD done = 0;
  WriteFile(h, text.data(), static_cast<DWORD>(text.size()), &done, nullptr);
  CloseHandle(h);
  MoveFileExW(tmp.c_str(), widen(path).c_str(), MOVEFILE_REPLACE_EXISTING);  // appears whole
}

std::wstring self() {
  wchar_t buf[32768];
  const DWORD n = GetModuleFileNameW(nullptr, buf, 32768);
  return std::wstring(buf, n);
}

DWORD start_sleeper(const std::string& pid_file) {
  std::wstring line = L"\"" + self() + L"\" sleep_ms=-1 \"pid_file=" + widen(pid_file) + L"\"";
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr, &si, &pi))
    std::exit(91);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return pi.dwProcessId;
}

BOOL WINAPI on_ctrl(DWORD type) {
  if (type == CTRL_BREAK_EVENT) ExitProcess(g_break_exit);
  return FALSE;
}

std::string read_whole(const std::string& path) {
  std::string out;
  const HANDLE h = CreateFileW(widen(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                               nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return out;
  char buf[4096];
  DWORD n = 0;
  while (ReadFile(h, buf, sizeof buf, &n, nullptr) && n > 0) out.append(buf, n);
  CloseHandle(h);
  return out;
}

}  // namespace

int main() {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  for (int i = 0; i < argc; ++i) g_args.emplace_back(argv[i]);
  LocalFree(argv);
  for (std::size_t i = 1; i < g_args.size(); ++i) {
    const std::string a = narrow(g_args[i]);
    const auto eq = a.find('=');
    if (eq == std::string::npos) g_opts.emplace(a, "1");
    else g_opts.emplace(a.substr(0, eq), a.substr(eq + 1));
  }

  if (has("break_exit")) {
    g_break_exit = static_cast<DWORD>(std::strtoul(opt("break_exit").c_str(), nullptr, 10));
    SetConsoleCtrlHandler(on_ctrl, TRUE);
  }
  if (has("out")) write_handle(STD_OUTPUT_HANDLE, opt("out"));
  if (has("err")) write_handle(STD_ERROR_HANDLE, opt("err"));
  if (has("record")) {
    std::string rec;
    for (const auto& a : g_args) rec += "arg=" + narrow(a) + "\n";
    wchar_t cwd[32768];
    const DWORD n = GetCurrentDirectoryW(32768, cwd);
    rec += "cwd=" + narrow(std::wstring(cwd, n)) + "\n";
    for (auto [it, end] = g_opts.equal_range("env"); it != end; ++it) {
      const auto v = platform::env_utf8(it->second.c_str());
      rec += "env " + it->second + "=" + (v ? *v : std::string("<unset>")) + "\n";
    }
    write_file(opt("record"), rec);
  }
  if (has("pid_file")) write_file(opt("pid_file"), std::to_string(GetCurrentProcessId()));
  if (has("grandchild")) start_sleeper(opt("grandchild"));
  if (has("job_owner")) {
    const std::string base = opt("job_owner");
    auto job = platform::ProcessJob::create();
    if (!job) return 92;
    platform::LaunchSpec spec;
    spec.program = self();
    spec.args = {"sleep_ms=-1", "grandchild=" + base + ".grandchild"};
    spec.joins_job = true;
    auto child = platform::spawn(spec);
    if (!child || !(*job)->assign(*child)) return 93;
    // Up to a minute: the grandchild starts slowly on a busy machine.
    for (int i = 0; i < 6000 && read_whole(base + ".grandchild").empty(); ++i) Sleep(10);
    write_file(base, std::to_string(child->pid()) + " " + read_whole(base + ".grandchild"));
    (void)job->release();  // closed by the end of this process, not before
    ExitProcess(0);
  }
  if (has("sleep_ms")) {
    const long ms = std::strtol(opt("sleep_ms").c_str(), nullptr, 10);
    Sleep(ms < 0 ? INFINITE : static_cast<DWORD>(ms));
  }
  const DWORD code = has("exit_code") ? static_cast<DWORD>(std::strtoul(opt("exit_code").c_str(), nullptr, 10)) : 0;
  ExitProcess(code);
}
