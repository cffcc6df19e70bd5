/*
 * Tests the data folder rules where Windows differs: UTF-8 names that become UTF-16 paths, drive
 * prefixes in account names, and paths beyond 260 characters. The tables check how the base and
 * the account folder are chosen. The WinMigration fixture builds a legacy and a roaming folder,
 * points the variables at them, and its tests check the rename both when it works and when it
 * fails.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <map>

#include "data_dir/data_dir.h"
#include "platform/paths.h"
#include "support/testing.h"
#include "windows/junction.h"

namespace fs = std::filesystem;
using testing_support::EnvGuard;
using testing_support::TempDir;

namespace {

// XDG_DATA_HOME and HOME are absent because the code that reads them is not built on Windows.
const char* const kVars[] = {"CORVANE_DATA_DIR", "QUILLSTEAD_DATA_DIR", "APPDATA", "USERPROFILE", "LOCALAPPDATA"};

void set_only(EnvGuard& env, const std::map<std::string, std::string>& vars) {
  for (const char* name : kVars) env.unset(name);
  for (const auto& [name, value] : vars) env.set(name, value);
}

TEST(WinDataDir, BaseFollowsTheWindowsRules) {
  struct Case {
    std::map<std::string, std::string> vars;
    std::optional<std::wstring> expected;
  } cases[] = {
      {{{"CORVANE_DATA_DIR", ""}, {"APPDATA", "C:\\a"}}, L""},
      {{{"QUILLSTEAD_DATA_DIR", ""}, {"APPDATA", "C:\\a"}}, L""},
      {{{"APPDATA", "C:\\Users\\Zo\xC3\xAB \xE6\x97\xA5\xE6\x9C\xAC\\AppData\\Roaming"}},
       L"C:\\Users\\Zo\u00eb \u65e5\u672c\\AppData\\Roaming\\Corvane"},
      {{{"USERPROFILE", "C:\\Users\\u"}}, L"C:\\Users\\u\\AppData\\Roaming\\Corvane"},
      {{{"CORVANE_DATA_DIR", "D:\\\xE6\x97\xA5"}}, L"D:\\\u65e5"},
      {{}, std::nullopt},
  };
  for (const auto& c : cases) {
    EnvGuard env;
    set_only(env, c.vars);
    const auto base = data_dir::base_data_dir();
    ASSERT_EQ(base.has_value(), c.expected.has_value()) << c.vars.size();
    if (base) {
      // Comparing the native text is stricter than comparing paths, which would treat slash and
      // backslash as the same separator.
      EXPECT_EQ(base->native(), *c.expected);
    }
  }
}

TEST(WinDataDir, AccountNamesPickOnlyAFolderUnderAccounts) {
  TempDir dir;
  // C:evil is refused for its colon: joined to a base on another drive, such a name would replace
  // the base altogether instead of naming a folder below it.
  struct Case {
    std::string json;
    std::wstring expected;  // relative to the base
  } cases[] = {
      {R"({"active":"a1"})", L"\\accounts\\a1"},
      {"{\"active\":\"\xC3\xA9t\xC3\xA9\"}", L"\\accounts\\\u00e9t\u00e9"},
      {R"({"active":"C:evil"})", L""},
      {R"({"active":"..\\up"})", L""},
      {R"({"active":"a1","flat_account":"a1"})", L""},
  };
  for (const auto& c : cases) {
    win_test::write_file(dir.path() / "active_account.json", c.json);
    EXPECT_EQ(data_dir::account_data_dir(dir.path()).native(), dir.path().native() + c.expected) << c.json;
  }
}

// A user profile whose names are not ASCII and whose data path is long.
struct WinMigration : ::testing::Test {
  TempDir root;
  EnvGuard env;
  // The two long names are there to take the path past 260 characters; the first migration test
  // asserts that for the target.
  fs::path local = root.path() / fs::path(L"L\u00f6cal \u65e5\u672c") / fs::path(win_test::long_name(120)) /
                   fs::path(win_test::long_name(120));
  fs::path roaming = root.path() / fs::path(L"R\u00f6aming") / fs::path(win_test::long_name(120)) /
                     fs::path(win_test::long_name(120));
  fs::path legacy = local / "Quillstead";
  fs::path target = roaming / "Corvane";

  void SetUp() override {
    set_only(env, {{"APPDATA", platform::path_to_utf8(roaming)}, {"LOCALAPPDATA", platform::path_to_utf8(local)}});
    win_test::make_dirs(legacy);
    // Corvane itself is not made, since an existing target would stop the migration.
    win_test::make_dirs(roaming);
    win_test::write_file(legacy / "profile.db", "data");
  }

  std::string run() {
    ::testing::internal::CaptureStderr();
    data_dir::migrate_legacy_data_dir();
    return ::testing::internal::GetCapturedStderr();
  }
};

TEST_F(WinMigration, MovesTheLegacyFolderByOneRename) {
  ASSERT_GT(target.native().size(), 260u);
  EXPECT_EQ(run(), "");
  EXPECT_FALSE(win_test::exists(legacy));
  EXPECT_EQ(*platform::read_file_shared(target / "profile.db"), "data");
  EXPECT_EQ(run(), "");  // the next start finds the target
}

TEST_F(WinMigration, AFailedRenameKeepsBothFoldersAndSaysSo) {
  // The account's folder is the target; its parent accounts is missing.
  win_test::make_dirs(target);
  win_test::write_file(target / "active_account.json", R"({"active":"a1"})");
  const std::string line = run();
  const std::string prefix = "[data-dir] legacy migration " + platform::path_to_utf8(legacy) + " -> " +
                             platform::path_to_utf8(target / "accounts" / "a1") + " failed: ";
  // Only the start is fixed, as the rest is the system's own text; the next check wants more after
  // it than the closing newline.
  EXPECT_EQ(line.rfind(prefix, 0), 0u) << line;
  EXPECT_GT(line.size(), prefix.size() + 1);
  EXPECT_TRUE(line.ends_with("\n"));
  EXPECT_TRUE(win_test::exists(legacy / "profile.db"));
  EXPECT_FALSE(win_test::exists(target / "accounts"));
}

}  // namespace
