// However the shell ends, no process of the backend's tree survives it.
#ifdef _WIN32
#include <windows.h>
#else
#include <signal.h>
#endif

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/net.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "support/testing.h"

namespace fs = std::filesystem;
using testing_support::alive;
using testing_support::gone_within;

namespace {

// Under CORVANE_TEST_BIN_DIR's test-bin when that is set, else beside this
// test program.
fs::path bin(const std::string& name) {
  if (const auto dir = platform::env_utf8("CORVANE_TEST_BIN_DIR"))
    return platform::path_from_utf8(*dir) / "test-bin" / name;
  const auto self = platform::current_exe();
  // The copied extension turns "fake_shell" into "fake_shell.exe" when this test program ends in
  // .exe, and adds nothing where programs have no extension.
  return self->parent_path() / (name + self->extension().string());
}

#ifdef _WIN32
// The abrupt end: TerminateProcess, no code of the shell runs.
void end_abruptly(platform::Child& shell) { shell.kill(1); }
#else
void end_abruptly(platform::Child& shell) { ::kill(static_cast<pid_t>(shell.pid()), SIGKILL); }
#endif

class ShellEnd : public ::testing::TestWithParam<const char*> {};

TEST_P(ShellEnd, LeavesNoBackendProcessBehind) {
  testing_support::TempDir data;
  std::uint16_t port = 0;
  {
    // Binding port 0 makes the system pick a free port. The probe's scope ends before the shell
    // starts, so the probe does not occupy the port handed on as FAKE_SHELL_PORT.
    auto probe = platform::LoopbackListener::bind(0);
    port = *probe->local_port();
  }
  platform::LaunchSpec spec;
  spec.program = bin("fake_shell");
  spec.args = {GetParam()};
  const auto utf8 = [](const fs::path& p) { return platform::path_to_utf8(p); };
  spec.env = {{"CORVANE_DATA_DIR", utf8(data.path())},
              {"CORVANE_SIDECAR_BIN", utf8(bin("fake_backend"))},
              {"SHELL_SKIP_SIDECAR", "0"},
              {"FAKE_SHELL_PORT", std::to_string(port)},
              {"FAKE_SHELL_GO", utf8(data / "go")},
              {"FAKE_BACKEND_OPTS",
               "pid_file=" + utf8(data / "backend.pid") + ",grandchild=" + utf8(data / "grandchild.pid")}};
  auto shell = platform::spawn(spec);
  ASSERT_TRUE(shell) << shell.error();
  std::string out;
  char buf[256];
  // Other lines (the first-launch line) may come first; Windows ends lines
  // with CR LF.
  while (out.find("ready\n") == std::string::npos) {
    // One read may bring part of a line or several lines, so the search runs over all text so far.
    // A result of 0 or less means no more output will come, and the test fails instead of looping.
    const auto n = shell->stdout_pipe->read(buf, sizeof buf);
    ASSERT_GT(n, 0) << out;
    out.append(buf, static_cast<std::size_t>(n));
    out.erase(std::remove(out.begin(), out.end(), '\r'), out.end());
  }
  // "not ready\n" also contains "ready\n", so the loop ends on a failed start too; this check
  // tells the two apart.
  ASSERT_EQ(out.find("not ready"), std::string::npos);
  const auto backend = testing_support::wait_for_pid(data / "backend.pid");
  const auto grandchild = testing_support::wait_for_pid(data / "grandchild.pid");
  ASSERT_TRUE(backend && grandchild);
  // Without this, processes that had already ended would pass the checks at the end.
  ASSERT_TRUE(alive(*backend) && alive(*grandchild));

  // In "wait" mode the shell ignores the go file and has to be killed. The other modes hold back
  // until the file exists, so the ids are known before the shell ends.
  if (std::string(GetParam()) == "wait") end_abruptly(*shell);
  else testing_support::write_file(data / "go", "");
  ASSERT_TRUE(shell->wait());
  EXPECT_TRUE(gone_within(*backend));
  EXPECT_TRUE(gone_within(*grandchild));
}

INSTANTIATE_TEST_SUITE_P(Sidecar, ShellEnd, ::testing::Values("wait", "exit", "panic"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
