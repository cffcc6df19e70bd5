/*
 * Launches real processes through the platform layer and checks what a caller can observe: exit
 * codes, pipe contents, start errors, and which pids stay alive. Process cases steer the
 * fake_backend program with key=value arguments, usually through start(). Where a pid can't come
 * from a Child handle, the started process writes it to a file, and the test waits for that file
 * before it signals or ends anything. Job cases assign a child before ending the job, since only
 * assigned trees are tied to it. A separate table checks the UTF-8 helpers.
 */
#include "platform/process.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "platform/utf8.h"
#include "support/testing.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing_support::alive;
using testing_support::gone_within;
using testing_support::read_file;
using testing_support::TempDir;
using testing_support::wait_for_file;

namespace {

// The result holds a slash even when the variable is unset ("./test-bin/fake_backend"), so spawn
// takes it as given and never searches PATH.
fs::path fake_backend() {
  const char* dir = std::getenv("CORVANE_TEST_BIN_DIR");
  return fs::path(dir ? dir : ".") / "test-bin" / "fake_backend";
}

// Throws instead of asserting: gtest's fatal assertions need a void function, and this one also
// runs in a forked child that catches the exception.
platform::Child start(std::vector<std::string> args) {
  platform::LaunchSpec spec;
  spec.program = fake_backend();
  spec.args = std::move(args);
  auto r = platform::spawn(spec);
  if (!r) throw std::runtime_error(r.error());
  return std::move(*r);
}

// The pid another process wrote; throws at the limit (also in a forked child,
// where no assertion may end the test).
pid_t wait_for_pid_file(const fs::path& p) {
  const auto pid = testing_support::wait_for_pid(p);
  if (!pid) throw std::runtime_error("no pid file " + p.string());
  return static_cast<pid_t>(*pid);
}

// Reads until end of input, which comes only after every holder of the write end has closed it,
// including any descendant that inherited it.
std::string drain(platform::ReadPipe& pipe) {
  std::string out;
  char buf[4096];
  std::ptrdiff_t n;
  while ((n = pipe.read(buf, sizeof buf)) > 0) out.append(buf, static_cast<std::size_t>(n));
  return out;
}

TEST(Process, ExitCodesAreSigned32BitAndSignalsReadNegative) {
  struct Case {
    std::vector<std::string> args;
    std::int32_t code;
  } cases[] = {
      {{"exit_after_ms=0", "exit_code=3", "no_listen"}, 3},
      {{"exit_after_ms=0", "exit_code=255", "no_listen"}, 255},
      {{"exit_after_ms=0", "crash_signal=11", "no_listen"}, -11},
  };
  for (const auto& c : cases) {
    auto child = start(c.args);
    auto code = child.wait();
    ASSERT_TRUE(code) << code.error();
    EXPECT_EQ(*code, c.code);
    // The keeper writes the status once and then closes its pipe, so this second query must be
    // answered from the exit code the Child has cached.
    auto again = child.try_wait();
    ASSERT_TRUE(again);
    EXPECT_EQ(*again, std::optional<std::int32_t>(c.code));
  }
}

TEST(Process, TryWaitReportsRunningUntilTheEnd) {
  auto child = start({"exit_after_ms=300", "exit_code=7", "no_listen"});
  auto first = child.try_wait();
  ASSERT_TRUE(first);
  // A successful result with no value inside means "still running"; a failed result would mean the
  // status could not be read.
  EXPECT_FALSE(first->has_value());
  const auto code = testing_support::wait_for_end(child);
  ASSERT_TRUE(code) << code.error();
  EXPECT_EQ(*code, std::optional<std::int32_t>(7));
}

TEST(Process, ArgumentsEnvironmentWorkingDirectoryAndPipes) {
  TempDir dir;
  testing_support::EnvGuard env;
  // Old values in our own environment show that spec.env replaces an inherited entry of the same
  // name instead of adding a second one.
  env.set("PYTHONUTF8", "0").set("CORVANE_APP_VERSION", "old");
  platform::LaunchSpec spec;
  spec.program = fake_backend();
  spec.args = {"record=" + (dir / "rec").string(), "log_sample", "arg with space"};
  spec.env = {{"PYTHONUTF8", "1"}, {"CORVANE_APP_VERSION", "0.1.101"}};
  spec.working_dir = dir.path();
  auto child = platform::spawn(spec);
  ASSERT_TRUE(child) << child.error();
  ASSERT_TRUE(child->stdout_pipe && child->stderr_pipe);
  // Reading one pipe to its end before the other works because stderr carries only a few bytes;
  // output larger than the pipe's buffer would block the child.
  const std::string out = drain(*child->stdout_pipe);
  const std::string err = drain(*child->stderr_pipe);
  EXPECT_EQ(*child->wait(), 0);
  EXPECT_EQ(err, "ready\r\n");
  EXPECT_EQ(out.substr(0, 1), "\n");
  const std::string rec = read_file(dir / "rec");
  // argv[0] is the program exactly as the spec names it.
  EXPECT_NE(rec.find("arg=" + fake_backend().string() + "\n"), std::string::npos) << rec;
  EXPECT_NE(rec.find("arg=arg with space\n"), std::string::npos);
  EXPECT_NE(rec.find("cwd=" + fs::canonical(dir.path()).string() + "\n"), std::string::npos) << rec;
  EXPECT_NE(rec.find("env PYTHONUTF8=1\n"), std::string::npos);
  EXPECT_NE(rec.find("env CORVANE_APP_VERSION=0.1.101\n"), std::string::npos);
  // Inherited variables pass through unless replaced, so this one must be absent from the test's
  // own environment too.
  EXPECT_NE(rec.find("env CORVANE_BETA_TELEMETRY=<unset>\n"), std::string::npos);
}

// The bare name fails in the PATH search, before any fork. The other three fail in the forked
// child, at execve or chdir, and their errno travels back over the report pipe: 2 for a missing
// file or folder, 13 for a file without the execute bit.
TEST(Process, StartFailuresCarryTheOsText) {
  TempDir dir;
  testing_support::write_file(dir / "not-executable", "#!/bin/sh\n");
  ::chmod((dir / "not-executable").c_str(), 0644);
  struct Case {
    platform::LaunchSpec spec;
    std::string text;
  } cases[] = {
      {{dir / "missing", {}, {}, {}}, "No such file or directory (os error 2)"},
      {{"corvane-no-such-program-on-path", {}, {}, {}}, "No such file or directory (os error 2)"},
      {{dir / "not-executable", {}, {}, {}}, "Permission denied (os error 13)"},
      {{fake_backend(), {}, {}, dir / "no-such-folder"}, "No such file or directory (os error 2)"},
  };
  for (const auto& c : cases) {
    auto r = platform::spawn(c.spec);
    ASSERT_FALSE(r) << c.spec.program;
    EXPECT_EQ(r.error(), c.text) << c.spec.program;
  }
}

TEST(Process, BareNamesAreFoundOnPath) {
  TempDir dir;
  fs::create_symlink(fake_backend(), dir / "python3");
  testing_support::EnvGuard env;
  // The first PATH entry does not exist, so the search has to move on to the second.
  env.set("PATH", (dir / "empty").string() + ":" + dir.path().string());
  auto child = platform::spawn({"python3", {"exit_after_ms=0", "exit_code=4", "no_listen"}, {}, {}});
  ASSERT_TRUE(child) << child.error();
  EXPECT_EQ(*child->wait(), 4);
}

TEST(Process, BreakSignalsTheGroupAndKillEndsTheProcess) {
  auto polite = start({"no_listen"});
  // No pause is needed first: spawn returns only after the exec, when the child already has its
  // own process group and default signal handling.
  EXPECT_TRUE(polite.send_break());
  EXPECT_EQ(*polite.wait(), -SIGTERM);

  TempDir dir;
  auto stubborn = start({"no_listen", "ignore_term", "pid_file=" + (dir / "pid").string()});
  // It ignores SIGTERM once its pid file is there.
  ASSERT_TRUE(testing_support::wait_for_pid(dir / "pid"));
  EXPECT_TRUE(stubborn.send_break());
  // Gives the signal time to arrive; checking at once would pass even if SIGTERM were about to end
  // the process.
  std::this_thread::sleep_for(200ms);
  EXPECT_FALSE(stubborn.try_wait()->has_value());
  EXPECT_TRUE(stubborn.kill(1));
  EXPECT_EQ(*stubborn.wait(), -SIGKILL);
}

TEST(Process, ReleasingAChildLeavesItRunning) {
  TempDir dir;
  pid_t pid;
  {
    // Leaving this scope destroys the Child, which sends 'R' before its socket closes. Without
    // that release the keeper would take the closed socket for a dead shell and kill the tree.
    auto child = start({"no_listen", "pid_file=" + (dir / "pid").string()});
    pid = static_cast<pid_t>(child.pid());
  }
  std::this_thread::sleep_for(200ms);
  EXPECT_TRUE(alive(pid));
  ::kill(pid, SIGKILL);
  EXPECT_TRUE(gone_within(pid));
}

// A shell that ends before its child joined a job (it was killed right after
// starting it) must not leave the child behind.
TEST(Process, ChildOfAShellThatEndedBeforeAnyJobEndsToo) {
  // A few rounds: the shell's end races with its keeper's reading of it.
  for (int round = 0; round < 5; ++round) {
    SCOPED_TRACE(round);
    TempDir dir;
    const auto pid_file = dir / "pid";
    // The fork plays the shell. SIGKILL runs no destructors, so no release is sent and the keeper
    // sees only a closed socket.
    const pid_t shell = ::fork();
    ASSERT_GE(shell, 0);
    if (shell == 0) {
      try {
        auto child = start({"no_listen", "pid_file=" + pid_file.string()});
        wait_for_pid_file(pid_file);
        ::raise(SIGKILL);  // still holding the child
      } catch (...) {
      }
      ::_exit(1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(shell, &status, 0), shell);
    const pid_t child = wait_for_pid_file(pid_file);
    EXPECT_TRUE(gone_within(child)) << read_file("/proc/" + std::to_string(child) + "/status");
    // Keeps a failed round from leaving its process behind.
    if (alive(child)) ::kill(child, SIGKILL);
  }
}

struct JobCase {
  const char* name;
  bool destroy;  // end the job by closing it instead of terminate()
};

class JobTest : public ::testing::TestWithParam<JobCase> {};

// The first tree ignores SIGTERM, so it ends only if the job uses SIGKILL.
TEST_P(JobTest, EndsEveryProcessOfEveryTreeInIt) {
  TempDir dir;
  auto job = platform::ProcessJob::create();
  ASSERT_TRUE(job) << job.error();
  auto first = start({"no_listen", "ignore_term", "grandchild=" + (dir / "g1").string()});
  auto second = start({"no_listen", "grandchild=" + (dir / "g2").string()});
  ASSERT_TRUE((*job)->assign(first));
  ASSERT_TRUE((*job)->assign(second));
  // The grandchildren must exist before the job ends, or their deaths would prove nothing.
  const pid_t g1 = wait_for_pid_file(dir / "g1");
  const pid_t g2 = wait_for_pid_file(dir / "g2");
  const pid_t p1 = static_cast<pid_t>(first.pid()), p2 = static_cast<pid_t>(second.pid());
  ASSERT_TRUE(alive(g1) && alive(g2) && alive(p1) && alive(p2));
  if (GetParam().destroy) {
    // Closes the lifeline's only write end. Nothing waits for the keepers here, hence the
    // gone_within checks below.
    job.value().reset();
  } else {
    (*job)->terminate(1);
    // terminate() returns once they have ended.
    EXPECT_FALSE(alive(p1) || alive(p2) || alive(g1) || alive(g2));
  }
  for (pid_t pid : {p1, p2, g1, g2}) EXPECT_TRUE(gone_within(pid)) << pid;
  EXPECT_EQ(*first.wait(), -SIGKILL);
}

// The generator puts the case name in the test name, as in EndsEveryProcessOfEveryTreeInIt/close.
INSTANTIATE_TEST_SUITE_P(Process, JobTest,
                         ::testing::Values(JobCase{"terminate", false}, JobCase{"close", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Process, UnassignedTreesOutliveAClosedJob) {
  TempDir dir;
  auto job = platform::ProcessJob::create();
  ASSERT_TRUE(job);
  auto outside = start({"no_listen", "pid_file=" + (dir / "pid").string()});
  job.value().reset();
  // Time for a wrongly delivered kill to show.
  std::this_thread::sleep_for(200ms);
  EXPECT_FALSE(outside.try_wait()->has_value());
  EXPECT_TRUE(outside.kill(1));
  EXPECT_EQ(*outside.wait(), -SIGKILL);
}

TEST(Process, SpawnDetachedStartsAndReportsFailures) {
  TempDir dir;
  auto ok = platform::spawn_detached(fake_backend(), {"record=" + (dir / "rec").string(), "exit_after_ms=0"});
  ASSERT_TRUE(ok) << ok.error();
  // The call returns once the exec has succeeded, before the program has necessarily written its
  // record.
  EXPECT_NE(wait_for_file(dir / "rec").value_or("").find("arg=exit_after_ms=0\n"), std::string::npos);

  auto bad = platform::spawn_detached(dir / "missing", {});
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error(), "No such file or directory (os error 2)");
}

// Each rejected sequence becomes U+FFFD (EF BF BD), but the count varies. The cut E2 80 is a valid
// beginning and gives one; in ED A0 80 the second byte can't follow ED, so each byte gives its
// own, three in all.
TEST(Utf8, ValidationAndLossyReplacement) {
  struct Case {
    std::string in, lossy;
    bool valid;
  } cases[] = {
      {"plain", "plain", true},
      {"caf\xC3\xA9 \xE2\x80\xA6", "caf\xC3\xA9 \xE2\x80\xA6", true},
      {"bad \xFF\xFE end", "bad \xEF\xBF\xBD\xEF\xBF\xBD end", false},
      {"cut \xE2\x80", "cut \xEF\xBF\xBD", false},
      {"surrogate \xED\xA0\x80", "surrogate \xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD", false},
      {"overlong \xC0\xAF", "overlong \xEF\xBF\xBD\xEF\xBF\xBD", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(platform::is_valid_utf8(c.in), c.valid) << c.in;
    EXPECT_EQ(platform::utf8_lossy(c.in), c.lossy) << c.in;
  }
}

}  // namespace

namespace {

TEST(Process, AssigningAnEndedTreeSucceeds) {
  auto job = platform::ProcessJob::create();
  ASSERT_TRUE(job);
  auto child = start({"exit_after_ms=0", "no_listen"});
  EXPECT_EQ(*child.wait(), 0);
  // With the keeper gone, sending it the lifeline fails with EPIPE, which assign counts as success
  // because no tree is left to hold.
  std::this_thread::sleep_for(100ms);  // its keeper is gone too
  auto r = (*job)->assign(child);
  EXPECT_TRUE(r) << r.error();
}

TEST(Process, WaitForReturnsWhenTheProcessEnds) {
  auto child = start({"exit_after_ms=50", "exit_code=5", "no_listen"});
  const auto start_time = std::chrono::steady_clock::now();
  // Well before the limit, however busy the machine.
  auto r = child.wait_for(testing_support::kProcessWait);
  ASSERT_TRUE(r);
  EXPECT_EQ(*r, std::optional<std::int32_t>(5));
  // Half the limit tells a return caused by the exit from one caused by the timeout.
  EXPECT_LT(std::chrono::steady_clock::now() - start_time, testing_support::kProcessWait / 2);
  auto running = start({"no_listen"});
  EXPECT_FALSE(running.wait_for(50ms)->has_value());
  // Dropping the Child would merely release it and leave the process running.
  running.kill(1);
  EXPECT_EQ(*running.wait(), -SIGKILL);
}

}  // namespace
