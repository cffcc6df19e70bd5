// However the shell ends, no process of the backend's tree survives it.
#ifdef _WIN32
#include <windows.h>
#else
#include <signal.h>
#endif

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <thread>

#include "platform/net.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "support/testing.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Under CORVANE_TEST_BIN_DIR's test-bin when that is set, else beside this
// test program.
fs::path bin(const std::string& name) {
  if (const auto dir = platform::env_utf8("CORVANE_TEST_BIN_DIR"))
    return platform::path_from_utf8(*dir) / "test-bin" / name;
  const auto self = platform::current_exe();
  return self->parent_path() / (name + self->extension().string());
}

#ifdef _WIN32
using Pid = DWORD;

bool alive(Pid pid) {
  const HANDLE h = OpenProcess(SYNCHRONIZE, FALSE, pid);
  if (!h) return false;
  const bool running = WaitForSingleObject(h, 0) == WAIT_TIMEOUT;
  CloseHandle(h);
  return running;
}

// The abrupt end: TerminateProcess, no code of the shell runs.
void end_abruptly(platform::Child& shell) { shell.kill(1); }
#else
using Pid = pid_t;

bool alive(Pid pid) {
  std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(f, line)) return false;
  const auto close = line.rfind(')');
  return close != std::string::npos && line.size() > close + 2 && line[close + 2] != 'Z';
}

void end_abruptly(platform::Child& shell) { ::kill(static_cast<pid_t>(shell.pid()), SIGKILL); }
#endif

Pid read_pid(const fs::path& p) {
  for (int i = 0; i < 6000; ++i) {  // up to a minute on a busy machine
    std::ifstream f(p);
    long long pid = 0;
    if (f >> pid && pid > 0) return static_cast<Pid>(pid);
    std::this_thread::sleep_for(10ms);
  }
  return 0;
}

class ShellEnd : public ::testing::TestWithParam<const char*> {};

TEST_P(ShellEnd, LeavesNoBackendProcessBehind) {
  testing_support::TempDir data;
  std::uint16_t port = 0;
  {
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
    const auto n = shell->stdout_pipe->read(buf, sizeof buf);
    ASSERT_GT(n, 0) << out;
    out.append(buf, static_cast<std::size_t>(n));
    out.erase(std::remove(out.begin(), out.end(), '\r'), out.end());
  }
  ASSERT_EQ(out.find("not ready"), std::string::npos);
  const Pid backend = read_pid(data / "backend.pid");
  const Pid grandchild = read_pid(data / "grandchild.pid");
  ASSERT_TRUE(backend > 0 && grandchild > 0);
  ASSERT_TRUE(alive(backend) && alive(grandchild));

  if (std::string(GetParam()) == "wait") end_abruptly(*shell);
  else testing_support::write_file(data / "go", "");
  ASSERT_TRUE(shell->wait());
  const auto deadline = std::chrono::steady_clock::now() + 60s;
  while ((alive(backend) || alive(grandchild)) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(10ms);
  EXPECT_FALSE(alive(backend));
  EXPECT_FALSE(alive(grandchild));
}

INSTANTIATE_TEST_SUITE_P(Sidecar, ShellEnd, ::testing::Values("wait", "exit", "panic"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
