/*
 * Tests how the data folder is chosen and how the legacy folder is moved there, plus the text
 * helpers underneath. The environment picks a base, active_account.json may refine it to an
 * account's folder, and the migration renames the legacy folder to the result. Tests that set
 * variables pass through set_only first, so that only their own values count, and tests that need
 * files work in a TempDir.
 */
#include "data_dir/data_dir.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "data_dir/text_file.h"
#include "support/testing.h"

namespace fs = std::filesystem;
using testing_support::EnvGuard;
using testing_support::TempDir;
using testing_support::write_file;

namespace {

// Must name each variable that base_data_dir, legacy_data_dir and xdg_data_home read. One left out
// would keep the value of the machine running the tests and could change which rule wins.
const std::vector<std::string> kVars = {"CORVANE_DATA_DIR", "QUILLSTEAD_DATA_DIR", "APPDATA",
                                        "USERPROFILE",      "LOCALAPPDATA",        "XDG_DATA_HOME",
                                        "HOME"};

// Clears every variable the rules read, then sets the given ones.
void set_only(EnvGuard& env, const std::map<std::string, std::string>& vars) {
  // Unsetting comes first because an empty variable is not an absent one: an empty
  // CORVANE_DATA_DIR still wins, while an unset one lets the next rule apply.
  for (const auto& name : kVars) env.unset(name);
  for (const auto& [name, value] : vars) env.set(name, value);
}

TEST(BaseDataDir, FirstPresentRuleWins) {
  struct Case {
    std::map<std::string, std::string> vars;
    std::optional<fs::path> expected;
  };
  // Presence decides, not content. In the second row CORVANE_DATA_DIR is empty yet present, so the
  // answer is the empty path and /q is not consulted; an empty APPDATA likewise gives the relative
  // path Corvane. XDG_DATA_HOME is stricter: when empty or relative, as with rel, it is passed
  // over for HOME.
  const std::vector<Case> cases = {
      {{{"CORVANE_DATA_DIR", "/c"}, {"QUILLSTEAD_DATA_DIR", "/q"}, {"APPDATA", "/a"}}, "/c"},
      {{{"CORVANE_DATA_DIR", ""}, {"QUILLSTEAD_DATA_DIR", "/q"}}, fs::path("")},
      {{{"CORVANE_DATA_DIR", " /c "}}, fs::path(" /c ")},
      {{{"QUILLSTEAD_DATA_DIR", "/q"}, {"APPDATA", "/a"}}, "/q"},
      {{{"QUILLSTEAD_DATA_DIR", ""}, {"APPDATA", "/a"}}, fs::path("")},
      {{{"APPDATA", "/a"}, {"USERPROFILE", "/u"}, {"HOME", "/h"}}, fs::path("/a") / "Corvane"},
      {{{"APPDATA", ""}}, fs::path("Corvane")},
      {{{"USERPROFILE", "/u"}, {"HOME", "/h"}},
       fs::path("/u") / "AppData" / "Roaming" / "Corvane"},
      // This platform's own folder when none of the four is present.
      {{{"XDG_DATA_HOME", "/x"}, {"HOME", "/h"}}, fs::path("/x") / "Corvane"},
      {{{"XDG_DATA_HOME", ""}, {"HOME", "/h"}}, fs::path("/h/.local/share/Corvane")},
      {{{"XDG_DATA_HOME", "rel"}, {"HOME", "/h"}}, fs::path("/h/.local/share/Corvane")},
      {{{"HOME", "/h"}}, fs::path("/h/.local/share/Corvane")},
      {{}, std::nullopt},
      {{{"HOME", ""}}, std::nullopt},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EnvGuard env;
    set_only(env, cases[i].vars);
    EXPECT_EQ(data_dir::base_data_dir(), cases[i].expected) << "case " << i;
    EXPECT_EQ(data_dir::resolve_data_dir().has_value(), cases[i].expected.has_value())
        << "case " << i;
  }
}

TEST(AccountDataDir, ActiveAccountFileRefinesTheBase) {
  struct Case {
    std::optional<std::string> file;  // none: no file
    std::string expected;             // "" = the base itself
  };
  // The rows that expect the base drop out at different stages. The \xff row ends in
  // read_text_file, before parsing; trailing text and cut-off objects fail to parse; an array or a
  // bare string is no object. A flat_account of null or 7 is ignored, so a1 still counts as
  // different, and A1 against a1 shows that the comparison minds case. In the last row JSON turns
  // two backslashes into one, which is refused as a separator.
  const std::vector<Case> cases = {
      {std::nullopt, ""},
      {R"({"active":"a1"})", "accounts/a1"},
      {R"({"active":"a1","flat_account":null})", "accounts/a1"},
      {R"({"active":"a1","flat_account":7})", "accounts/a1"},
      {R"({"active":"a1","flat_account":"a2","other":[1]})", "accounts/a1"},
      {R"({"active":"a1","flat_account":"a1"})", ""},
      {R"({"active":"A1","flat_account":"a1"})", "accounts/A1"},
      {R"({"active":""})", ""},
      {R"({"active":5})", ""},
      {R"({"active":null})", ""},
      {R"({"flat_account":"a1"})", ""},
      {R"(["a1"])", ""},
      {R"("a1")", ""},
      {R"({"active":"a1"} x)", ""},
      {R"({"active":"a1"})" "\n", "accounts/a1"},
      {R"({"active":"a1)", ""},  // half-written
      {R"({"act)", ""},
      {"", ""},
      {"{\"active\":\"a\xff\"}", ""},  // not UTF-8
      {"{\"active\":\"\xc3\xa9t\xc3\xa9\"}", "accounts/\xc3\xa9t\xc3\xa9"},
      // A name that would leave the accounts folder picks the base.
      {R"({"active":"../x"})", ""},
      {R"({"active":".."})", ""},
      {R"({"active":"/etc"})", ""},
      {R"({"active":"a\\b"})", ""},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    TempDir dir;
    if (cases[i].file) write_file(dir / "active_account.json", *cases[i].file);
    // Appending an empty path would add a trailing separator, and that path would not equal the
    // base.
    fs::path expected = cases[i].expected.empty() ? dir.path() : dir.path() / cases[i].expected;
    EXPECT_EQ(data_dir::account_data_dir(dir.path()), expected) << "case " << i;
  }
}

TEST(AccountDataDir, UnreadableFileOrFolderFallsBackToBase) {
  TempDir dir;
  // A folder under the file's name is not a regular file, so read_text_file gives none.
  fs::create_directory(dir / "active_account.json");
  EXPECT_EQ(data_dir::account_data_dir(dir.path()), dir.path());
  EXPECT_EQ(data_dir::account_data_dir(dir / "missing"), dir / "missing");
}

TEST(ResolveDataDir, SeesEachChangeOfTheActiveAccount) {
  TempDir dir;
  EnvGuard env;
  set_only(env, {{"CORVANE_DATA_DIR", dir.path().string()}});
  EXPECT_EQ(data_dir::resolve_data_dir(), dir.path());
  write_file(dir / "active_account.json", R"({"active":"a1"})");
  EXPECT_EQ(data_dir::resolve_data_dir(), dir / "accounts" / "a1");
  write_file(dir / "active_account.json", R"({"active":"a2"})");
  EXPECT_EQ(data_dir::resolve_data_dir(), dir / "accounts" / "a2");
  // With an empty base the account file is looked up as active_account.json in the working
  // directory, so this expectation needs none to be there.
  env.set("CORVANE_DATA_DIR", "");
  EXPECT_EQ(data_dir::resolve_data_dir(), fs::path(""));
}

TEST(PathExists, ReadsMetadataFollowingLinks) {
  TempDir dir;
  write_file(dir / "f", "x");
  fs::create_symlink(dir / "f", dir / "good-link");
  fs::create_symlink(dir / "nowhere", dir / "dangling-link");
  EXPECT_TRUE(data_dir::path_exists(dir.path()));
  EXPECT_TRUE(data_dir::path_exists(dir / "f"));
  EXPECT_TRUE(data_dir::path_exists(dir / "good-link"));
  EXPECT_FALSE(data_dir::path_exists(dir / "dangling-link"));
  EXPECT_FALSE(data_dir::path_exists(dir / "missing"));
  // f is a file, so nothing can lie below it; the failed lookup is reported as false, not thrown.
  EXPECT_FALSE(data_dir::path_exists(dir / "f" / "under-a-file"));
  EXPECT_FALSE(data_dir::path_exists(""));
}

// A home with a legacy folder; the base comes from APPDATA or the platform.
struct MigrationFixture : ::testing::Test {
  TempDir root;
  EnvGuard env;
  // Built from root, so it has to stay declared after it: members are initialised in declaration
  // order. The last folder name is the one legacy_data_dir appends to LOCALAPPDATA.
  fs::path legacy = root / "local" / "Quillstead";

  void SetUp() override {
    write_file(legacy / "profile.db", "data");
    // Only the parent of the target is made. The rename needs that parent, while a Corvane folder
    // already in it would stop the migration.
    fs::create_directories(root / "roaming");
  }
  std::string run() {
    ::testing::internal::CaptureStderr();
    data_dir::migrate_legacy_data_dir();
    return ::testing::internal::GetCapturedStderr();
  }
};

TEST_F(MigrationFixture, MovesLegacyFolderByOneRenameSilently) {
  set_only(env, {{"APPDATA", (root / "roaming").string()},
                 {"LOCALAPPDATA", (root / "local").string()}});
  fs::path target = root / "roaming" / "Corvane";
  EXPECT_EQ(run(), "");
  EXPECT_EQ(testing_support::read_file(target / "profile.db"), "data");
  EXPECT_FALSE(fs::exists(legacy));
  // The next start finds the target and does nothing.
  write_file(legacy / "again", "x");
  // Corvane exists now, so the migration returns before it looks at the recreated legacy folder.
  EXPECT_EQ(run(), "");
  EXPECT_TRUE(fs::exists(legacy / "again"));
  EXPECT_FALSE(fs::exists(target / "again"));
}

TEST(Migration, LegacyFolderRules) {
  struct Case {
    std::map<std::string, std::string> vars;  // "@" stands for a fresh folder
    std::string target;                       // relative to it; "" = nothing moves
  };
  const std::vector<Case> cases = {
      // USERPROFILE gives both the base and the legacy folder.
      {{{"USERPROFILE", "@/up"}}, "up/AppData/Roaming/Corvane"},
      // LOCALAPPDATA wins over USERPROFILE for the legacy folder.
      {{{"APPDATA", "@/roaming"}, {"LOCALAPPDATA", "@/local"}, {"USERPROFILE", "@/up"}},
       "roaming/Corvane"},
      {{{"HOME", "@/home"}}, "home/.local/share/Corvane"},
      {{{"XDG_DATA_HOME", "@/xdg"}, {"HOME", "@/home"}}, "xdg/Corvane"},
      // Overrides, even empty ones, stop the migration.
      {{{"CORVANE_DATA_DIR", "@/none"}, {"LOCALAPPDATA", "@/local"}}, ""},
      {{{"CORVANE_DATA_DIR", ""}, {"LOCALAPPDATA", "@/local"}}, ""},
      {{{"QUILLSTEAD_DATA_DIR", ""}, {"LOCALAPPDATA", "@/local"}}, ""},
      // No base, or no legacy rule.
      {{{"LOCALAPPDATA", "@/local"}}, ""},
      {{{"APPDATA", "@/roaming"}}, ""},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    TempDir root;
    EnvGuard env;
    std::map<std::string, std::string> vars;
    for (auto [name, value] : cases[i].vars) {
      // @/up becomes the fresh folder's path followed by /up. An empty value has no placeholder
      // and stays empty, which still counts as an override.
      if (!value.empty() && value[0] == '@') value = root.path().string() + value.substr(1);
      vars[name] = value;
    }
    set_only(env, vars);
    auto legacy = data_dir::legacy_data_dir();
    if (legacy) write_file(*legacy / "profile.db", "data");
    auto base = data_dir::base_data_dir();
    // The rename does not create folders, so the target's parent must be there, but not the
    // target. An empty override has no parent to make.
    if (base && !base->empty()) fs::create_directories(base->parent_path());

    ::testing::internal::CaptureStderr();
    data_dir::migrate_legacy_data_dir();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << "case " << i;
    if (!cases[i].target.empty()) {
      EXPECT_EQ(testing_support::read_file(root / cases[i].target / "profile.db"), "data")
          << "case " << i;
      EXPECT_FALSE(fs::exists(*legacy)) << "case " << i;
    } else if (legacy) {
      EXPECT_TRUE(fs::exists(*legacy / "profile.db")) << "case " << i;
    }
  }
}

TEST_F(MigrationFixture, ExistingTargetIsLeftAlone) {
  set_only(env, {{"APPDATA", (root / "roaming").string()},
                 {"LOCALAPPDATA", (root / "local").string()}});
  write_file(root / "roaming" / "Corvane" / "own.db", "mine");
  EXPECT_EQ(run(), "");
  EXPECT_TRUE(fs::exists(legacy / "profile.db"));
  EXPECT_FALSE(fs::exists(root / "roaming" / "Corvane" / "profile.db"));
}

TEST_F(MigrationFixture, FailedRenamePrintsTheLineAndKeepsBothFolders) {
  // The active account's folder is the target; its parent accounts is missing.
  set_only(env, {{"APPDATA", (root / "roaming").string()},
                 {"LOCALAPPDATA", (root / "local").string()}});
  fs::path base = root / "roaming" / "Corvane";
  // Without this file the existing base would be the target and the migration would stop quietly.
  // With it the target is accounts/a1, which does not exist, so the rename is tried.
  write_file(base / "active_account.json", R"({"active":"a1"})");
  fs::path target = base / "accounts" / "a1";
  // The tail is the system's message for a missing path, so the match depends on its exact English
  // wording.
  std::string expected = "[data-dir] legacy migration " + legacy.string() + " -> " +
                         target.string() + " failed: No such file or directory\n";
  EXPECT_EQ(run(), expected);
  EXPECT_TRUE(fs::exists(legacy / "profile.db"));
  EXPECT_FALSE(fs::exists(target));
}

TEST(TextFile, TrimAndUtf8) {
  struct Case {
    std::string in;
    std::string trimmed;
  };
  const std::vector<Case> cases = {
      {"  id \r\n", "id"},
      {"\t\v\f id", "id"},
      {"\xc2\xa0id\xe3\x80\x80", "id"},  // no-break space, ideographic space
      {"a b", "a b"},
      {" \n ", ""},
      {"", ""},
      {"\xc3\xa9", "\xc3\xa9"},
  };
  for (const auto& c : cases) EXPECT_EQ(data_dir::trim_whitespace(c.in), c.trimmed) << c.in;

  EXPECT_TRUE(data_dir::is_valid_utf8("plain \xc3\xa9 \xe2\x80\xa6 \xf0\x9f\x98\x80"));
  // In order: a byte that cannot start a sequence, a sequence cut short, an overlong form of the
  // slash, a surrogate (U+D800), a value past U+10FFFF (0x110000), and a continuation byte without
  // a lead.
  for (std::string bad : {"\xff", "\xc3", "\xc0\xaf", "\xed\xa0\x80", "\xf4\x90\x80\x80", "a\x80"}) {
    EXPECT_FALSE(data_dir::is_valid_utf8(bad)) << ::testing::PrintToString(bad);
  }
}

}  // namespace
