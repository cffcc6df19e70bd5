/*
 * Checks the panic log at two levels: the exact text of one record, and the hook that appends
 * records to a file and passes the panic on. The hook tests point the data directory at a
 * temporary folder through the environment, capture standard error, and count the calls to a held
 * hook. Silence on standard error means the record was appended; the one fixed line means it was
 * not, and the held hook must run in both cases.
 */
#include "main/panic_log.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "support/testing.h"

namespace fs = std::filesystem;
using testing_support::EnvGuard;
using testing_support::TempDir;

namespace {

constexpr char kCannotWrite[] =
    "[shell-panic-hook] could not write shell_panic.log; original panic follows\n";

// The data directory can be looked up through several variables. One left over from the
// surrounding environment would send a test's log to a real folder, or spoil the case that needs
// no directory at all.
void clear_data_dir_env(EnvGuard& env) {
  for (const char* name : {"CORVANE_DATA_DIR", "QUILLSTEAD_DATA_DIR", "APPDATA", "USERPROFILE",
                           "LOCALAPPDATA", "XDG_DATA_HOME", "HOME"}) {
    env.unset(name);
  }
}

struct PanicLogFixture : ::testing::Test {
  TempDir dir;
  EnvGuard env;
  std::vector<runtime::PanicInfo> held_calls;
  runtime::PanicHook held = [this](const runtime::PanicInfo& info) { held_calls.push_back(info); };

  void SetUp() override {
    clear_data_dir_env(env);
    env.set("CORVANE_DATA_DIR", dir.path().string());
  }
  // Returns what the hook printed, so an empty result stands for a record that was written.
  std::string write(const runtime::PanicInfo& info) {
    ::testing::internal::CaptureStderr();
    shell::write_panic_log(info, held);
    return ::testing::internal::GetCapturedStderr();
  }
  fs::path log() const { return dir / "logs" / "shell_panic.log"; }
};

TEST(PanicRecord, ExactBytes) {
  using namespace std::chrono;
  struct Case {
    runtime::PanicInfo info;
    system_clock::time_point now;
    std::string backtrace;
    std::string expected;
  };
  // The first time has 999 ms to spare and is cut, not rounded, to 1700000000. Times before 1970
  // are written as 0. The last backtrace has no closing line feed and gets one, so it ends like
  // the second.
  const std::vector<Case> cases = {
      {{"it broke", "src/a.cpp", 10, 3}, system_clock::time_point(seconds(1700000000) + milliseconds(999)),
       "   0: f\n   1: g\n",
       "=== panic at unix=1700000000 location=src/a.cpp:10:3 ===\nit broke\n--- backtrace ---\n"
       "   0: f\n   1: g\n\n"},
      {{"two\nlines", "b.cpp", 1, 1}, system_clock::time_point(seconds(-5)), "frame\n",
       "=== panic at unix=0 location=b.cpp:1:1 ===\ntwo\nlines\n--- backtrace ---\nframe\n\n"},
      {{std::nullopt, "c.cpp", 7, 9}, system_clock::time_point(milliseconds(-1)), "frame",
       "=== panic at unix=0 location=c.cpp:7:9 ===\n<unrecognized panic payload>\n"
       "--- backtrace ---\nframe\n\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(shell::format_panic_record(c.info, c.now, c.backtrace), c.expected);
  }
}

TEST_F(PanicLogFixture, AppendsRecordsInOrderCreatingLogs) {
  runtime::PanicInfo first{"first\npanic", "src/x.cpp", 1, 2};
  runtime::PanicInfo second{std::nullopt, "src/y.cpp", 3, 4};
  EXPECT_EQ(write(first), "");
  EXPECT_EQ(write(second), "");
  ASSERT_EQ(held_calls.size(), 2u);
  EXPECT_EQ(held_calls[0].message, first.message);
  EXPECT_EQ(held_calls[1].file, "src/y.cpp");

  std::string text = testing_support::read_file(log());
  auto a = text.find("=== panic at unix=");
  auto b = text.find("=== panic at unix=", a + 1);
  ASSERT_EQ(a, 0u);
  ASSERT_NE(b, std::string::npos);
  // Exactly two headers: the second write added to the file and neither replaced the first record
  // nor repeated it.
  EXPECT_EQ(text.find("=== panic at unix=", b + 1), std::string::npos);
  std::string rec1 = text.substr(0, b), rec2 = text.substr(b);
  EXPECT_NE(rec1.find(" location=src/x.cpp:1:2 ===\nfirst\npanic\n--- backtrace ---\n"),
            std::string::npos);
  EXPECT_NE(rec2.find(" location=src/y.cpp:3:4 ===\n<unrecognized panic payload>\n--- backtrace ---\n"),
            std::string::npos);
  for (const auto& rec : {rec1, rec2}) {
    // Two line feeds but not three: one blank line closes each record, even though the backtrace
    // brings its own line feed.
    EXPECT_EQ(rec.substr(rec.size() - 2), "\n\n");
    EXPECT_NE(rec.substr(rec.size() - 3), "\n\n\n");
    EXPECT_EQ(rec.find('\r'), std::string::npos);
    // The backtrace is the panicking thread's stack, several lines long.
    auto trace = rec.substr(rec.find("--- backtrace ---\n"));
    // The marker line and the blank line account for two line feeds, so more than four means at
    // least three lines of frames.
    EXPECT_GT(std::count(trace.begin(), trace.end(), '\n'), 4);
    if (testing_support::backtraces_name_functions()) {
      EXPECT_NE(trace.find("write_panic_log"), std::string::npos) << trace;
    }
  }
  auto now = std::chrono::duration_cast<std::chrono::seconds>(
                 std::chrono::system_clock::now().time_since_epoch())
                 .count();
  // The header text before the number is 18 characters long, and stol stops at the space after the
  // digits.
  long stamp = std::stol(text.substr(18));
  EXPECT_LE(stamp, now);
  // A minute of slack for a slow run; `now` is taken after the writes, so the stamp cannot be
  // later.
  EXPECT_GE(stamp, now - 60);
}

TEST_F(PanicLogFixture, AccountFolderIsTheDataDirectory) {
  testing_support::write_file(dir / "active_account.json", R"({"active":"a1"})");
  EXPECT_EQ(write({"m", "f", 1, 1}), "");
  EXPECT_TRUE(fs::exists(dir / "accounts" / "a1" / "logs" / "shell_panic.log"));
  EXPECT_FALSE(fs::exists(log()));
  // Each level the hook had to create is checked, not just the file, since one open folder on the
  // way would expose names.
  for (const char* created : {"accounts", "accounts/a1", "accounts/a1/logs", "accounts/a1/logs/shell_panic.log"})
    EXPECT_TRUE(testing_support::private_to_user(dir / created)) << created;
}

TEST(PanicLog, FailuresPrintOneLineAndStillCallHeldHook) {
  struct Case {
    const char* what;
    void (*arrange)(const fs::path& data, EnvGuard& env);
  };
  // The last two cases fail at different points: a folder in the log's place cannot be opened for
  // appending, and a file named `logs` leaves no folder to put the log in.
  const std::vector<Case> cases = {
      {"no data directory", [](const fs::path&, EnvGuard& env) { clear_data_dir_env(env); }},
      {"log path is a folder",
       [](const fs::path& data, EnvGuard&) { fs::create_directories(data / "logs" / "shell_panic.log"); }},
      {"logs is a file",
       [](const fs::path& data, EnvGuard&) { testing_support::write_file(data / "logs", "x"); }},
  };
  for (const auto& c : cases) {
    TempDir dir;
    EnvGuard env;
    clear_data_dir_env(env);
    env.set("CORVANE_DATA_DIR", dir.path().string());
    // Runs after the variable is set, so that the first case can take it away again.
    c.arrange(dir.path(), env);
    int held_calls = 0;
    ::testing::internal::CaptureStderr();
    shell::write_panic_log({"m", "f", 1, 1}, [&](const runtime::PanicInfo& info) {
      ++held_calls;
      EXPECT_EQ(info.message, "m");
    });
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), kCannotWrite) << c.what;
    EXPECT_EQ(held_calls, 1) << c.what;
  }
}

TEST_F(PanicLogFixture, HookFromFactoryHoldsThePrevious) {
  auto hook = shell::make_panic_log_hook(held);
  hook({"via factory", "f", 1, 1});
  ASSERT_EQ(held_calls.size(), 1u);
  EXPECT_NE(testing_support::read_file(log()).find("\nvia factory\n"), std::string::npos);
}

}  // namespace
