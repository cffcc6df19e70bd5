/*
 * Runs the process layer against real children: each test starts a helper program whose arguments
 * tell it what to do, then checks what it wrote, how it ended and which processes are still alive.
 * Files in a temporary folder carry pids and recorded arguments back, and waiting for such a file
 * proves that the child really ran before the test goes on. Children given sleep_ms=-1 stay up
 * until something ends them, so those tests must kill them or close their job. Environment changes
 * are made in the test process itself, because children inherit from it and bare program names are
 * searched through its PATH.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/paths.h"
#include "platform/process.h"
#include "platform/win32_text.h"
#include "support/testing.h"
#include "windows/junction.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using platform::win32::narrow;
using platform::win32::widen;
using testing_support::alive;
using testing_support::gone_within;
using testing_support::read_file;
using testing_support::TempDir;
using testing_support::wait_for_file;
using testing_support::wait_for_pid;

namespace {

// The helper is looked up beside the running test binary, so both must be in the same folder.
fs::path win_child() { return platform::current_exe()->parent_path() / "win_child.exe"; }

// Wine's ntdll exports wine_get_version and the Windows one does not, so finding the symbol tells
// the two apart.
bool under_wine() {
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

// Throws when the spawn fails, since a gtest ASSERT cannot be used in a function that returns a
// value; gtest reports the exception as a failure of the test. With joins_job set the child comes
// back suspended and runs only after assign() or another call that resumes it.
platform::Child start(std::vector<std::string> args, bool joins_job = false) {
  platform::LaunchSpec spec{win_child(), std::move(args), {}, {}};
  spec.joins_job = joins_job;
  auto r = platform::spawn(spec);
  if (!r) throw std::runtime_error(r.error());
  return std::move(*r);
}

// Reads until the pipe reports its end (0) or an error (-1), so it blocks until every holder of
// the write end has closed it. It does not resume a suspended child: drain one only after assign()
// or a call such as try_wait().
std::string drain(platform::ReadPipe& pipe) {
  std::string out;
  char buf[4096];
  std::ptrdiff_t n;
  while ((n = pipe.read(buf, sizeof buf)) > 0) out.append(buf, static_cast<std::size_t>(n));
  return out;
}

// Sets a variable for one test, UTF-8 value, restored afterwards.
class ScopedEnv {
 public:
  // A null value removes the variable for the test, while "" sets it to an empty value.
  ScopedEnv(const char* name, const char* value) : name_(widen(name)) {
    wchar_t buf[32768];
    // A return of 0 means either unset or empty. Clearing the last error first keeps a stale
    // ERROR_ENVVAR_NOT_FOUND from making an empty variable look unset.
    SetLastError(0);
    const DWORD n = read_current(buf);
    if (n || GetLastError() != ERROR_ENVVAR_NOT_FOUND) old_ = std::wstring(buf, n);
    SetEnvironmentVariableW(name_.c_str(), value ? widen(value).c_str() : nullptr);
  }
  // An empty old_ means the variable did not exist, and passing null deletes it again.
  ~ScopedEnv() { SetEnvironmentVariableW(name_.c_str(), old_ ? old_->c_str() : nullptr); }

 private:
  DWORD read_current(wchar_t* buf) { return GetEnvironmentVariableW(name_.c_str(), buf, 32768); }
  std::wstring name_;
  std::optional<std::wstring> old_;
};

TEST(WinProcess, BothPipesAreCapturedAndTheExitCodeRead) {
  auto job = platform::ProcessJob::create();
  ASSERT_TRUE(job) << job.error();
  auto child = start({"out=to stdout\n", "err=to stderr\r\n", "exit_code=3"}, true);
  ASSERT_TRUE((*job)->assign(child));  // created suspended: the assignment lets it run
  ASSERT_TRUE(child.stdout_pipe && child.stderr_pipe);
  // Draining one pipe after the other works because the output is tiny. A child that filled the
  // stderr pipe while this still waited on stdout would block, and so would the test.
  EXPECT_EQ(drain(*child.stdout_pipe), "to stdout\n");
  EXPECT_EQ(drain(*child.stderr_pipe), "to stderr\r\n");
  auto code = child.wait();
  ASSERT_TRUE(code) << code.error();
  EXPECT_EQ(*code, 3);
}

TEST(WinProcess, ExitCodesReadAsSigned32Bit) {
  struct Case {
    const char* code;
    std::int32_t expected;
  } cases[] = {
      {"0", 0}, {"255", 255}, {"3221225477", -1073741819}, {"4294967295", -1}, {"2147483648", INT32_MIN},
  };
  // Codes above 2147483647 wrap by 4294967296: 3221225477 - 4294967296 = -1073741819.
  for (const auto& c : cases) {
    auto child = start({std::string("exit_code=") + c.code});
    const auto seen = testing_support::wait_for_end(child);
    ASSERT_TRUE(seen) << seen.error();
    EXPECT_EQ(*seen, std::optional<std::int32_t>(c.expected)) << c.code;
    EXPECT_EQ(*child.wait(), c.expected) << c.code;
  }
}

TEST(WinProcess, TryWaitReportsRunningUntilTheEnd) {
  // The sleep leaves time for the first try_wait() to find the child still running.
  auto child = start({"sleep_ms=400", "exit_code=7"});
  auto first = child.try_wait();
  ASSERT_TRUE(first) << first.error();
  EXPECT_FALSE(first->has_value());
  EXPECT_EQ(*child.wait(), 7);
  // Answered from the exit code that wait() stored.
  EXPECT_EQ(*child.try_wait(), std::optional<std::int32_t>(7));
}

TEST(WinProcess, ArgumentsEnvironmentAndWorkingDirectory) {
  TempDir dir;
  const fs::path work = dir.path() / fs::path(L"w\u00e9rk \u65e5\u672c");
  fs::create_directories(work);
  // Three cases for the merged block: a name that the launch replaces, one that it replaces
  // although the case differs, and one that must pass through untouched.
  ScopedEnv inherited("PYTHONUTF8", "0");
  ScopedEnv other_case("corvane_app_version", "old");
  ScopedEnv kept("CORVANE_TEST_KEPT", "kept");
  const std::string rec = narrow((dir.path() / "rec").native());
  // The last entries exercise the quoting. An empty argument must become a pair of quotes or it
  // would vanish, a trailing backslash without blanks goes through as it is, and two backslashes
  // before a quote are written as 2 * 2 + 1 = 5 backslashes and the quote.
  const std::vector<std::string> args = {
      "record=" + rec,  "env=PYTHONUTF8",   "env=CORVANE_APP_VERSION", "env=CORVANE_BETA_TELEMETRY",
      "env=CORVANE_TEST_KEPT", "arg with space", "",  "quote\"inside", "trailing\\",
      "back\\\\\"slash", "caf\xC3\xA9 \xE2\x80\xA6",
  };
  platform::LaunchSpec spec{win_child(), args,
                            {{"PYTHONUTF8", "1"}, {"CORVANE_APP_VERSION", "0.1.101"}, {"CORVANE_BETA_TELEMETRY", "1"}},
                            work};
  auto child = platform::spawn(spec);
  ASSERT_TRUE(child) << child.error();
  EXPECT_EQ(*child->wait(), 0);
  const std::string text = read_file(dir.path() / "rec");
  for (const auto& a : args) EXPECT_NE(text.find("arg=" + a + "\n"), std::string::npos) << a << "\n" << text;
  EXPECT_NE(text.find("cwd=" + narrow(work.native()) + "\n"), std::string::npos) << text;
  EXPECT_NE(text.find("env PYTHONUTF8=1\n"), std::string::npos) << text;
  EXPECT_NE(text.find("env CORVANE_APP_VERSION=0.1.101\n"), std::string::npos) << text;
  EXPECT_NE(text.find("env CORVANE_BETA_TELEMETRY=1\n"), std::string::npos) << text;
  EXPECT_NE(text.find("env CORVANE_TEST_KEPT=kept\n"), std::string::npos) << text;
}

TEST(WinProcess, LongAndNonAsciiProgramAndWorkingDirectoryPaths) {
  TempDir dir;
  fs::path deep = dir.path();
  // At 100 characters each, three levels exceed MAX_PATH (260), so process_path() cannot just
  // strip the prefix and has to try the short name.
  for (int i = 0; i < 3; ++i) deep /= fs::path(win_test::long_name(100));
  win_test::make_dirs(deep);
  const fs::path program = deep / fs::path(L"corvane-sidecar \u00e9.exe");
  ASSERT_TRUE(CopyFileW(platform::win32::api_path(win_child()).c_str(), platform::win32::api_path(program).c_str(), FALSE));
  const fs::path rec = dir.path() / "rec";
  auto child = platform::spawn({program, {"record=" + narrow(rec.native())}, {}, deep});
  ASSERT_TRUE(child) << child.error();
  EXPECT_EQ(*child->wait(), 0);
  const std::string text = read_file(rec);
  // The working directory may be given by its short name when the long one
  // does not fit; it is the same folder.
  const auto cwd_at = text.find("cwd=");
  ASSERT_NE(cwd_at, std::string::npos);
  const std::string cwd = text.substr(cwd_at + 4, text.find('\n', cwd_at) - cwd_at - 4);
  // Both sides are made canonical, so a short name and the long one compare equal.
  EXPECT_EQ(platform::canonical_path(platform::path_from_utf8(cwd))->native(), platform::canonical_path(deep)->native());
}

TEST(WinProcess, OnlyThePipesAreInherited) {
  // An inheritable pipe of ours: if the child inherited its write end, the
  // pipe would stay open after we close ours.
  SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
  HANDLE r = nullptr, w = nullptr;
  ASSERT_TRUE(CreatePipe(&r, &w, &sa, 0));
  auto child = start({"sleep_ms=-1"});
  // Shows that the child is alive, so the broken pipe below cannot be explained by its having
  // ended and dropped its handles.
  EXPECT_FALSE(child.try_wait()->has_value());
  CloseHandle(w);
  DWORD available = 0;
  // The peek fails with ERROR_BROKEN_PIPE only once no write handle is left in any process.
  EXPECT_FALSE(PeekNamedPipe(r, nullptr, 0, nullptr, &available, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BROKEN_PIPE));
  CloseHandle(r);
  EXPECT_TRUE(child.kill(1));
  EXPECT_EQ(*child.wait(), 1);
}

TEST(WinProcess, StartFailuresCarryTheOsText) {
  TempDir dir;
  struct Case {
    platform::LaunchSpec spec;
    const char* suffix;
  } cases[] = {
      {{dir.path() / "missing.exe", {}, {}, {}}, " (os error 2)"},
      {{"corvane-no-such-program-on-path", {}, {}, {}}, " (os error 2)"},
      {{win_child(), {}, {}, dir.path() / "no-such-folder"}, " (os error 267)"},
  };
  for (const auto& c : cases) {
    auto r = platform::spawn(c.spec);
    ASSERT_FALSE(r) << c.spec.program;
    EXPECT_TRUE(r.error().ends_with(c.suffix)) << r.error();
    EXPECT_GT(r.error().size(), std::string(c.suffix).size()) << "the system's text comes first";
  }
}

TEST(WinProcess, BareNamesAreFoundOnPathWithExe) {
  TempDir dir;
  fs::copy_file(win_child(), dir.path() / "python3.exe");
  // The first PATH entry does not exist, so the search has to move on to the second. The name has
  // no separator, so spawn() passes no application name and the system appends ".exe".
  ScopedEnv path("PATH", (narrow((dir.path() / "empty").native()) + ";" + narrow(dir.path().native())).c_str());
  auto child = platform::spawn({"python3", {"exit_code=4"}, {}, {}});
  ASSERT_TRUE(child) << child.error();
  EXPECT_EQ(*child->wait(), 4);
}

TEST(WinProcess, KillEndsTheProcessWithTheCode) {
  TempDir dir;
  auto child = start({"sleep_ms=-1", "pid_file=" + narrow((dir.path() / "pid").native())});
  ASSERT_TRUE(wait_for_pid(dir.path() / "pid"));
  EXPECT_FALSE(child.try_wait()->has_value());
  EXPECT_TRUE(child.kill(1));
  EXPECT_EQ(*child.wait(), 1);
}

TEST(WinProcess, ConsoleBreakReachesTheChildsGroup) {
  if (under_wine()) GTEST_SKIP() << "Wine does not deliver CTRL_BREAK_EVENT to another process group";
  TempDir dir;
  // Its pid file is written once its handler is in place.
  auto child = start({"break_exit=42", "sleep_ms=10000", "pid_file=" + narrow((dir.path() / "pid").native())});
  ASSERT_TRUE(wait_for_pid(dir.path() / "pid"));
  // The child's pid doubles as its group id because spawn() creates it with
  // CREATE_NEW_PROCESS_GROUP.
  EXPECT_TRUE(child.send_break());
  EXPECT_EQ(*child.wait(), 42);
}

TEST(WinProcess, AChildOutsideAnyJobRunsAtOnce) {
  TempDir dir;
  auto child = start({"pid_file=" + narrow((dir.path() / "pid").native())});
  // Nothing that could resume a child has been called yet; pid() does not.
  EXPECT_EQ(wait_for_pid(dir.path() / "pid"), child.pid());
  EXPECT_EQ(*child.wait(), 0);
}

TEST(WinProcess, AChildForAJobThatIsNeverAssignedRunsFromItsFirstUse) {
  TempDir dir;
  auto child = start({"pid_file=" + narrow((dir.path() / "pid").native()), "out=x"}, true);
  // Long enough for a child that was not suspended to have written its pid file.
  std::this_thread::sleep_for(300ms);
  std::error_code ec;
  EXPECT_FALSE(fs::exists(dir.path() / "pid", ec)) << "suspended until assigned or used";
  // try_wait() resumes the child and then polls with no timeout, so it still finds it running.
  EXPECT_FALSE(child.try_wait()->has_value());
  EXPECT_EQ(wait_for_pid(dir.path() / "pid"), child.pid());
  EXPECT_EQ(drain(*child.stdout_pipe), "x");
  EXPECT_EQ(*child.wait(), 0);
}

TEST(WinProcess, ReleasingAChildLeavesItRunning) {
  TempDir dir;
  std::uint32_t pid;
  {
    auto child = start({"sleep_ms=-1", "pid_file=" + narrow((dir.path() / "pid").native())});
    pid = child.pid();
  }
  EXPECT_EQ(wait_for_pid(dir.path() / "pid"), pid);  // it ran, it was not left suspended
  EXPECT_TRUE(alive(pid));
  // The Child and its process handle are gone, so the process has to be opened by pid to end it;
  // otherwise it would sleep on after the test.
  const HANDLE h = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pid);
  ASSERT_TRUE(h);
  TerminateProcess(h, 1);
  CloseHandle(h);
  EXPECT_TRUE(gone_within(pid));
}

struct JobCase {
  const char* name;
  bool close;  // end the job by closing its last handle instead of terminate()
};

class WinJob : public ::testing::TestWithParam<JobCase> {};

TEST_P(WinJob, EndsTheChildAndTheGrandchildItStarted) {
  TempDir dir;
  auto job = platform::ProcessJob::create();
  ASSERT_TRUE(job) << job.error();
  auto child = start({"sleep_ms=-1", "grandchild=" + narrow((dir.path() / "g").native())}, true);
  // Must come before the wait below: the child is suspended until it is in the job, and the
  // grandchild then belongs to the job by inheritance.
  auto assigned = (*job)->assign(child);
  ASSERT_TRUE(assigned) << assigned.error();
  const auto grandchild = wait_for_pid(dir.path() / "g");
  ASSERT_TRUE(grandchild);
  ASSERT_TRUE(alive(child.pid()) && alive(*grandchild));
  if (GetParam().close) {
    // Destroys the ProcessJob and with it the only handle to the job, which triggers the kill on
    // close.
    job.value().reset();
  } else {
    (*job)->terminate(1);
  }
  EXPECT_TRUE(gone_within(child.pid()));
  EXPECT_TRUE(gone_within(*grandchild));
  // Only terminate() is given an exit code here, so only that case checks for 1.
  if (!GetParam().close) {
    EXPECT_EQ(*child.wait(), 1);
  }
}

INSTANTIATE_TEST_SUITE_P(WinProcess, WinJob, ::testing::Values(JobCase{"terminate", false}, JobCase{"close", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WinProcess, TheJobEndsWithTheProcessThatOwnsIt) {
  TempDir dir;
  const fs::path pids = dir.path() / "pids";
  auto owner = start({"job_owner=" + narrow(pids.native())});
  // The owner ends by itself; the system then closes its handles, including the one to its job.
  EXPECT_EQ(*owner.wait(), 0);
  const auto text = wait_for_file(pids);
  ASSERT_TRUE(text);
  DWORD child = 0, grandchild = 0;
  ASSERT_EQ(std::sscanf(text->c_str(), "%lu %lu", &child, &grandchild), 2) << *text;
  EXPECT_TRUE(gone_within(child));
  EXPECT_TRUE(gone_within(grandchild));
}

TEST(WinProcess, ProcessesOutsideTheJobOutliveIt) {
  TempDir dir;
  auto job = platform::ProcessJob::create();
  ASSERT_TRUE(job);
  auto outside = start({"sleep_ms=-1", "pid_file=" + narrow((dir.path() / "pid").native())});
  EXPECT_FALSE(outside.try_wait()->has_value());
  ASSERT_TRUE(wait_for_pid(dir.path() / "pid"));
  job.value().reset();
  std::this_thread::sleep_for(200ms);
  EXPECT_FALSE(outside.try_wait()->has_value());
  EXPECT_TRUE(outside.kill(1));
}

TEST(WinProcess, SpawnDetachedStartsAndReportsFailures) {
  TempDir dir;
  const fs::path rec = dir.path() / fs::path(L"r\u00e9c");
  auto ok = platform::spawn_detached(win_child(), {"record=" + narrow(rec.native()), "arg two"});
  ASSERT_TRUE(ok) << ok.error();
  // A detached start leaves nothing to wait on, so the record file is the only sign that the
  // program ran. If it never appears, the empty fallback fails the check.
  EXPECT_NE(wait_for_file(rec).value_or("").find("arg=arg two\n"), std::string::npos);

  auto bad = platform::spawn_detached(dir.path() / "missing.exe", {});
  ASSERT_FALSE(bad);
  EXPECT_TRUE(bad.error().ends_with(" (os error 2)")) << bad.error();
}

TEST(WinProcess, EnvironmentReadsAsUtf8AndTellsEmptyFromUnset) {
  {
    ScopedEnv v("CORVANE_TEST_VAR", "caf\xC3\xA9");
    EXPECT_EQ(platform::env_utf8("CORVANE_TEST_VAR"), std::optional<std::string>("caf\xC3\xA9"));
    EXPECT_TRUE(platform::env_present("CORVANE_TEST_VAR"));
  }
  {
    ScopedEnv v("CORVANE_TEST_VAR", "");
    EXPECT_EQ(platform::env_utf8("CORVANE_TEST_VAR"), std::optional<std::string>(""));
    EXPECT_TRUE(platform::env_present("CORVANE_TEST_VAR"));
  }
  {
    ScopedEnv v("CORVANE_TEST_VAR", nullptr);
    EXPECT_EQ(platform::env_utf8("CORVANE_TEST_VAR"), std::nullopt);
    EXPECT_FALSE(platform::env_present("CORVANE_TEST_VAR"));
  }
  // An unpaired surrogate is set but not valid Unicode.
  SetEnvironmentVariableW(L"CORVANE_TEST_VAR", L"a\xD800" L"b");
  // env_utf8() gives nothing both for an unset variable and for one that cannot be converted;
  // env_present() tells them apart.
  EXPECT_EQ(platform::env_utf8("CORVANE_TEST_VAR"), std::nullopt);
  EXPECT_TRUE(platform::env_present("CORVANE_TEST_VAR"));
  SetEnvironmentVariableW(L"CORVANE_TEST_VAR", nullptr);
}

}  // namespace
