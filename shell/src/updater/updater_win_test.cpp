// Installing over the running program, as the shell updates itself on
// Windows: its file cannot be replaced while it runs, only renamed.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <iterator>

#include "platform/paths.h"
#include "platform/process.h"
#include "support/testing.h"
#include "updater/updater.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing_support::read_file;
using testing_support::TempDir;
using testing_support::wait_for_file;
using testing_support::write_file;

fs::path update_target() { return platform::current_exe()->parent_path() / "update_target.exe"; }

TEST(InstallWindows, ReplacesTheRunningProgramAndLaterRemovesItsOldFile) {
  TempDir dir, signals;
  const fs::path target = dir / "corvane.exe", old_file = dir / "corvane.exe.old";
  fs::copy_file(update_target(), target);
  const std::string program = read_file(target);
  auto child = platform::spawn(
      {target, {platform::path_to_utf8(signals / "ready"), platform::path_to_utf8(signals / "stop")}, {}, {}});
  ASSERT_TRUE(child) << child.error();
  struct EndsWithTheTest {
    platform::Child& child;
    ~EndsWithTheTest() {
      child.kill(1);  // a no-op once it has ended
      child.wait();
    }
  } ends{*child};
  // Polling also lets the child run (it starts suspended).
  auto running = [&] { return !child->try_wait().value().has_value(); };
  ASSERT_TRUE(running());
  ASSERT_TRUE(wait_for_file(signals / "ready"));

  // The running program is moved aside and runs on from there.
  auto first = updater::install("first update", target);
  ASSERT_TRUE(first) << first.error;
  EXPECT_EQ(read_file(target), "first update");
  EXPECT_EQ(read_file(old_file), program);
  EXPECT_TRUE(running());

  // Again while it runs: the new file is not in use and is replaced in
  // place; the old one stays where it runs.
  auto second = updater::install("second update", target);
  ASSERT_TRUE(second) << second.error;
  EXPECT_EQ(read_file(target), "second update");
  EXPECT_EQ(read_file(old_file), program);
  EXPECT_TRUE(running());

  write_file(signals / "stop", "");
  auto code = child->wait_for(20s);
  ASSERT_TRUE(code) << code.error();
  EXPECT_EQ(*code, std::optional<std::int32_t>(0));

  // Once nothing runs from it, the next install removes the leftover.
  auto third = updater::install("third update", target);
  ASSERT_TRUE(third) << third.error;
  EXPECT_EQ(read_file(target), "third update");
  EXPECT_FALSE(fs::exists(old_file));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

}  // namespace
