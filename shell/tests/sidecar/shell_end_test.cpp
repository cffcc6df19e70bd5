// However the shell ends, no process of the backend's tree survives it.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "platform/net.h"
#include "platform/process.h"
#include "support/testing.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

fs::path bin(const char* name) {
  const char* dir = std::getenv("CORVANE_TEST_BIN_DIR");
  return fs::path(dir ? dir : ".") / "test-bin" / name;
}

bool alive(pid_t pid) {
  std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(f, line)) return false;
  const auto close = line.rfind(')');
  return close != std::string::npos && line.size() > close + 2 && line[close + 2] != 'Z';
}

pid_t read_pid(const fs::path& p) {
  for (int i = 0; i < 500; ++i) {
    std::ifstream f(p);
    long pid = 0;
    if (f >> pid && pid > 0) return static_cast<pid_t>(pid);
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
  spec.env = {{"CORVANE_DATA_DIR", data.path().string()},
              {"CORVANE_SIDECAR_BIN", bin("fake_backend").string()},
              {"SHELL_SKIP_SIDECAR", "0"},
              {"FAKE_SHELL_PORT", std::to_string(port)},
              {"FAKE_BACKEND_OPTS", "pid_file=" + (data / "backend.pid").string() +
                                        ",grandchild=" + (data / "grandchild.pid").string()}};
  auto shell = platform::spawn(spec);
  ASSERT_TRUE(shell) << shell.error();
  std::string out;
  char buf[256];
  // Other lines (the first-launch line) may come first.
  while (out.find("ready\n") == std::string::npos) {
    const auto n = shell->stdout_pipe->read(buf, sizeof buf);
    ASSERT_GT(n, 0) << out;
    out.append(buf, static_cast<std::size_t>(n));
  }
  ASSERT_EQ(out.find("not ready"), std::string::npos);
  const pid_t backend = read_pid(data / "backend.pid");
  const pid_t grandchild = read_pid(data / "grandchild.pid");
  ASSERT_TRUE(backend > 0 && grandchild > 0);
  ASSERT_TRUE(alive(backend) && alive(grandchild));

  if (std::string(GetParam()) == "wait") ::kill(static_cast<pid_t>(shell->pid()), SIGKILL);
  ASSERT_TRUE(shell->wait());
  const auto deadline = std::chrono::steady_clock::now() + 1s;
  while ((alive(backend) || alive(grandchild)) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(10ms);
  EXPECT_FALSE(alive(backend));
  EXPECT_FALSE(alive(grandchild));
}

INSTANTIATE_TEST_SUITE_P(Sidecar, ShellEnd, ::testing::Values("wait", "exit", "panic"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
