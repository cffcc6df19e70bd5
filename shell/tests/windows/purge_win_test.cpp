// The purge of local data on Windows paths: junctions that lead out of the
// data directory, non-ASCII and long paths.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "main/purge.h"
#include "platform/paths.h"
#include "support/testing.h"
#include "windows/junction.h"

namespace fs = std::filesystem;
using desktop::Json;
using testing_support::FakeApp;
using testing_support::RecordingResponder;
using testing_support::TempDir;

namespace {

// Runs the purge on real folders and checks what is left on disk, how the responder was answered
// and which paths the event lists. SetUp makes a data directory with a non-ASCII name and, beside
// it, an outside folder whose keep.txt must survive. Each test fills data, calls run() once and
// then reads the results. root is declared first because data and outside are built from it.
struct WinPurge : ::testing::Test {
  TempDir root;
  fs::path data = root.path() / fs::path(L"d\u00e4ta \u65e5\u672c");
  fs::path outside = root.path() / "outside";
  std::shared_ptr<FakeApp> app = std::make_shared<FakeApp>();
  std::shared_ptr<RecordingResponder> responder = std::make_shared<RecordingResponder>();

  void SetUp() override {
    win_test::make_dirs(data);
    win_test::make_dirs(outside / "inner");
    win_test::write_file(outside / "inner" / "keep.txt", "outside");
  }

  // The outside folder as a junction target.
  std::wstring outside_target() const { return platform::canonical_path(outside)->native().substr(4); }

  // The directory callback reads data when it is called, so a test may point data elsewhere before
  // this.
  void run() {
    shell::purge_local_data(app, true, responder, shell::PurgeDeps{[] {}, [this] { return std::optional(data); }});
  }

  std::string text(const fs::path& p) const { return platform::path_to_utf8(p); }

  // Gives the payload of the first such event, or a null Json when there was none, which equals no
  // expected array.
  Json purged() const {
    for (const auto& e : app->events())
      if (e.name == "local-data-purged") return e.payload;
    return nullptr;
  }
};

// One refused entry rejects the request, yet the others are still deleted and listed in the event.
// The junction itself stays.
TEST_F(WinPurge, AJunctionLeadingOutsideIsRefusedAndTheRestDeleted) {
  win_test::write_file(data / "app_data.db", "db");
  win_test::make_dirs(data / "logs");
  win_test::write_file(data / "logs" / "sidecar.log", "log");
  win_test::ScopedJunction resumes(data / "resumes", outside_target());

  run();

  EXPECT_TRUE(win_test::exists(outside / "inner" / "keep.txt"));
  ASSERT_TRUE(responder->rejected);
  EXPECT_EQ(*responder->rejected, Json("refusing to delete " + text(data / "resumes") + " \u2014 escapes data dir"));
  EXPECT_EQ(purged(), Json::array({text(data / "app_data.db"), text(data / "logs")}));
  EXPECT_FALSE(win_test::exists(data / "app_data.db"));
  EXPECT_FALSE(win_test::exists(data / "logs"));
  EXPECT_TRUE(win_test::exists(data / "resumes"));
}

TEST_F(WinPurge, ALinkInsideAFolderIsRemovedNotFollowed) {
  win_test::make_dirs(data / "backups" / "2026");
  win_test::write_file(data / "backups" / "2026" / "b.zip", "zip");
  win_test::ScopedJunction link(data / "backups" / "elsewhere", outside_target());

  run();

  EXPECT_TRUE(win_test::exists(outside / "inner" / "keep.txt"));
  EXPECT_FALSE(win_test::exists(data / "backups" / "2026" / "b.zip"));
  // GTEST_SKIP returns from the test body, so the checks that hold under Wine as well have to
  // stand above it.
  if (win_test::under_wine()) GTEST_SKIP() << "Wine 8 cannot remove a link to a folder";
  EXPECT_TRUE(responder->resolved) << responder->rejected.value_or(Json()).dump();
  EXPECT_EQ(purged(), Json::array({text(data / "backups")}));
  EXPECT_FALSE(win_test::exists(data / "backups"));
}

TEST_F(WinPurge, LongDataDirectoryPaths) {
  fs::path deep = data;
  for (int i = 0; i < 3; ++i) deep /= fs::path(win_test::long_name(100));
  // Three names of 100 characters with their separators pass 300 whatever the length of root, well
  // over the classic MAX_PATH of 260.
  data = deep;
  win_test::make_dirs(data / "data");
  win_test::make_dirs(data / "chrome-profiles" / fs::path(win_test::long_name(120)));
  win_test::write_file(data / "data" / "app_data.db", "db");
  win_test::write_file(data / "chrome-profiles" / fs::path(win_test::long_name(120)) / "Cookies", "c");
  win_test::write_file(data / ".api_key", "{}");
  ASSERT_GT(data.native().size(), 300u);

  run();

  EXPECT_TRUE(responder->resolved) << responder->rejected.value_or(Json()).dump();
  // A folder removed whole is listed once, without its contents: Cookies does not appear. From the
  // inner data folder only the database goes, so that folder remains.
  EXPECT_EQ(purged(), Json::array({text(data / "data" / "app_data.db"), text(data / "chrome-profiles"),
                                   text(data / ".api_key")}));
  EXPECT_FALSE(win_test::exists(data / "chrome-profiles"));
  EXPECT_FALSE(win_test::exists(data / ".api_key"));
  EXPECT_TRUE(win_test::exists(data / "data"));
}

}  // namespace
