/*
 * Runs the purge command against real files in a temporary tree and checks the reply, the emitted
 * event and what is left on disk. A fixture test prepares the folder, calls run once and then
 * looks at the responder, the recorded events and the paths. The links are real symbolic links, so
 * resolving and deleting go through the platform layer, while the backend and the directory lookup
 * are replaced by lambdas. The last test needs no disk and feeds path pairs to the containment
 * check.
 */
#include "main/purge.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/testing.h"

namespace fs = std::filesystem;
using desktop::Json;
using testing_support::FakeApp;
using testing_support::RecordingResponder;
using testing_support::TempDir;
using testing_support::write_file;

namespace shell {
namespace {

// A data directory and a folder beside it that no purge may touch.
struct PurgeFixture : ::testing::Test {
  TempDir root;
  // Must stay below root: members are built in declaration order and this initializer reads it.
  fs::path data = root / "data-dir";
  fs::path outside = root / "outside";
  std::shared_ptr<FakeApp> app = std::make_shared<FakeApp>();
  std::shared_ptr<RecordingResponder> responder = std::make_shared<RecordingResponder>();
  int shutdowns = 0;
  // Read when the purge asks for the directory, so a test can change it up to the call to run;
  // empty means it could not be resolved.
  std::optional<fs::path> resolved_dir;

  void SetUp() override {
    fs::create_directories(data);
    // A marker whose content shows whether a deletion followed a link out of the data directory.
    write_file(outside / "keep.txt", "outside");
    resolved_dir = data;
  }

  void run(bool confirmed = true) {
    purge_local_data(app, confirmed, responder,
                     PurgeDeps{[this] { ++shutdowns; }, [this] { return resolved_dir; }});
  }

  // The path text as the purge reports it: the entry joined to the directory as given, with links
  // left unresolved.
  std::string p(const std::string& entry) const { return (data / entry).string(); }

  std::vector<FakeApp::Event> purged_events() const {
    std::vector<FakeApp::Event> out;
    for (auto& e : app->events()) {
      // The name is spelled out instead of using kPurgedEvent, so a change to the constant fails
      // here.
      if (e.name == "local-data-purged") out.push_back(e);
    }
    return out;
  }
};

// logs is written first but stands tenth in kPurgeTargets and app_data.db fourth, so the reply
// must list the database first. The other two files are not targets and stay.
TEST_F(PurgeFixture, DeletesOnlyWhatExistsInTargetOrder) {
  write_file(data / "logs" / "sidecar.log", "x");
  write_file(data / "app_data.db", "db");
  write_file(data / "config.json", "{}");
  write_file(data / ".device_id", "id");

  run();

  const Json expected = Json::array({p("app_data.db"), p("logs")});
  // Stops the test here on a rejection, since the next line dereferences the optional.
  ASSERT_TRUE(responder->resolved) << responder->rejected.value_or("");
  EXPECT_EQ(*responder->resolved, expected);
  ASSERT_EQ(purged_events().size(), 1u);
  EXPECT_EQ(purged_events()[0].payload, expected);
  EXPECT_EQ(shutdowns, 1);
  EXPECT_FALSE(fs::exists(data / "app_data.db"));
  EXPECT_FALSE(fs::exists(data / "logs"));
  EXPECT_TRUE(fs::exists(data / "config.json"));
  EXPECT_TRUE(fs::exists(data / ".device_id"));
}

TEST_F(PurgeFixture, AllTargetsAsFilesAndFolders) {
  for (auto entry : kPurgeTargets) write_file(data / entry, "x");
  // The loop made backups a plain file, which has to go before a folder of that name can be
  // created.
  fs::remove(data / "backups");
  write_file(data / "backups" / "2026" / "b.zip", "zip");

  run();

  Json expected = Json::array();
  for (auto entry : kPurgeTargets) expected.push_back(p(std::string(entry)));
  ASSERT_TRUE(responder->resolved) << responder->rejected.value_or("");
  EXPECT_EQ(*responder->resolved, expected);
  EXPECT_TRUE(fs::is_directory(data / "data"));  // only its database files go
  EXPECT_TRUE(fs::is_empty(data / "data"));
}

// resumes resolves outside, so it becomes an error and the loop moves on. One error is enough to
// reject the request, yet the event still carries the two paths that were removed.
TEST_F(PurgeFixture, LinkToOutsideIsRefusedAndTheRestStillGoes) {
  fs::create_directory_symlink(outside, data / "resumes");
  write_file(data / "data" / "app_data.db-wal", "wal");
  write_file(data / "backups" / "b.zip", "zip");

  run();

  ASSERT_TRUE(responder->rejected);
  EXPECT_EQ(*responder->rejected,
            "refusing to delete " + p("resumes") + " \u2014 escapes data dir");
  ASSERT_EQ(purged_events().size(), 1u);
  EXPECT_EQ(purged_events()[0].payload, Json::array({p("data/app_data.db-wal"), p("backups")}));
  EXPECT_EQ(testing_support::read_file(outside / "keep.txt"), "outside");
  // The refusal comes before any removal, so the link itself is left in place as well.
  EXPECT_TRUE(fs::is_symlink(data / "resumes"));
  EXPECT_FALSE(fs::exists(data / "backups"));
}

// backups is a real folder and passes the containment check; the links below it are met only by
// remove_tree, which must unlink them and leave their targets alone.
TEST_F(PurgeFixture, LinkInsideAFolderIsRemovedNotFollowed) {
  write_file(data / "backups" / "b.zip", "zip");
  fs::create_directory_symlink(outside, data / "backups" / "external");
  fs::create_symlink(outside / "keep.txt", data / "backups" / "file-link");

  run();

  ASSERT_TRUE(responder->resolved) << responder->rejected.value_or("");
  EXPECT_EQ(*responder->resolved, Json::array({p("backups")}));
  EXPECT_FALSE(fs::exists(fs::symlink_status(data / "backups")));
  EXPECT_EQ(testing_support::read_file(outside / "keep.txt"), "outside");
}

// No canonical path exists for these four, which would be an error for a plain entry. For a link
// the purge skips that branch and removes the link itself.
TEST_F(PurgeFixture, LinksThatLeadNowhereAreRemovedAsLinks) {
  fs::create_symlink("auth", data / "auth");                   // to itself
  fs::create_directory_symlink("/nonexistent/x", data / "logs");  // to nothing
  fs::create_symlink(data / "backups", data / "resumes");     // a loop of two
  // resumes goes first in target order, which leaves backups pointing at nothing; it is still
  // removed as a link.
  fs::create_symlink(data / "resumes", data / "backups");

  run();

  ASSERT_TRUE(responder->resolved) << responder->rejected.value_or("");
  const Json expected = Json::array({p("resumes"), p("auth"), p("logs"), p("backups")});
  EXPECT_EQ(*responder->resolved, expected);
  ASSERT_EQ(purged_events().size(), 1u);
  EXPECT_EQ(purged_events()[0].payload, expected);
  for (const char* entry : {"auth", "logs", "resumes", "backups"}) {
    // symlink_status looks at the link itself; a plain exists would follow it and miss a dangling
    // link that was still there.
    EXPECT_FALSE(fs::exists(fs::symlink_status(data / entry))) << entry;
  }
}

// auth is linked before resumes, but the errors follow kPurgeTargets, where resumes is seventh and
// auth ninth.
TEST_F(PurgeFixture, FailuresAreJoinedInTargetOrderAfterTheEvent) {
  fs::create_directory_symlink(outside, data / "auth");
  fs::create_directory_symlink(outside, data / "resumes");
  write_file(data / "logs" / "x.log", "x");

  run();

  ASSERT_TRUE(responder->rejected);
  EXPECT_EQ(*responder->rejected, "refusing to delete " + p("resumes") +
                                      " \u2014 escapes data dir; refusing to delete " + p("auth") +
                                      " \u2014 escapes data dir");
  ASSERT_EQ(purged_events().size(), 1u);
  EXPECT_EQ(purged_events()[0].payload, Json::array({p("logs")}));
}

// The link resolves to exactly the base path, so no component is left over and the strict check
// refuses it. With equality allowed, config.json would go too.
TEST_F(PurgeFixture, LinkToTheDataDirectoryItselfIsRefused) {
  fs::create_directory_symlink(data, data / "logs");
  write_file(data / "config.json", "{}");

  run();

  ASSERT_TRUE(responder->rejected);
  EXPECT_EQ(*responder->rejected, "refusing to delete " + p("logs") + " \u2014 escapes data dir");
  EXPECT_TRUE(fs::exists(data / "config.json"));
}

TEST_F(PurgeFixture, LinkBetweenEntriesInsideIsFollowedToItsTarget) {
  // A sibling folder whose name begins like the data directory is outside.
  write_file(root / "data-dir-other" / "keep.txt", "x");
  // A plain text prefix test would accept this target, because data-dir-other starts with
  // data-dir; comparing components refuses it.
  fs::create_directory_symlink(root / "data-dir-other", data / "auth");
  write_file(data / "real-logs" / "x.log", "x");
  // real-logs is not a target by name. It goes only because logs resolves to it and it lies inside
  // the data directory.
  fs::create_directory_symlink(data / "real-logs", data / "logs");

  run();

  ASSERT_TRUE(responder->rejected);
  EXPECT_EQ(*responder->rejected, "refusing to delete " + p("auth") + " \u2014 escapes data dir");
  EXPECT_TRUE(fs::exists(root / "data-dir-other" / "keep.txt"));
  EXPECT_FALSE(fs::exists(data / "real-logs"));  // the canonical path is what goes
  EXPECT_FALSE(fs::exists(fs::symlink_status(data / "logs")));  // and the link with it
  EXPECT_EQ(purged_events()[0].payload, Json::array({p("logs")}));
}

// The base is made canonical as well as the target. Otherwise the file, resolved below data-dir,
// would not count as inside link-to-data and would be refused. The reply keeps the path as given,
// through the link.
TEST_F(PurgeFixture, DataDirectoryReachedThroughALink) {
  const fs::path link = root / "link-to-data";
  fs::create_directory_symlink(data, link);
  write_file(data / ".api_key", "{}");
  resolved_dir = link;

  run();

  ASSERT_TRUE(responder->resolved) << responder->rejected.value_or("");
  EXPECT_EQ(*responder->resolved, Json::array({(link / ".api_key").string()}));
  EXPECT_FALSE(fs::exists(data / ".api_key"));
}

// The guard returns before the backend is stopped, so an unconfirmed call has no effect beyond the
// rejection.
TEST_F(PurgeFixture, NotConfirmedDoesNothing) {
  write_file(data / "app_data.db", "db");

  run(false);

  EXPECT_EQ(responder->rejected, Json("purge_local_data requires confirmed=true"));
  EXPECT_EQ(shutdowns, 0);
  EXPECT_TRUE(app->events().empty());
  EXPECT_TRUE(fs::exists(data / "app_data.db"));
}

// A missing directory counts as nothing to delete: the event still goes out, with an empty list,
// and the request resolves.
TEST_F(PurgeFixture, DataDirectoryThatDoesNotExist) {
  resolved_dir = root / "never-created";

  run();

  EXPECT_EQ(shutdowns, 1);
  EXPECT_EQ(responder->resolved, Json::array());
  ASSERT_EQ(purged_events().size(), 1u);
  EXPECT_EQ(purged_events()[0].payload, Json::array());
}

// The backend is stopped before the directory is looked up, so the count is 1 even though the
// purge then fails and no event is sent.
TEST_F(PurgeFixture, NoDataDirectory) {
  resolved_dir.reset();

  run();

  EXPECT_EQ(shutdowns, 1);
  EXPECT_EQ(responder->rejected, Json("could not resolve data directory"));
  EXPECT_TRUE(app->events().empty());
}

// Covers a shared text prefix (/a/bc against /a/b), a path equal to the directory, a parent, a
// different root folder, and a directory with a trailing slash, which must not add an empty
// component to match.
TEST(PurgeContainment, ComparesWholeComponents) {
  struct Case {
    const char* path;
    const char* dir;
    bool inside;
  };
  const Case cases[] = {
      {"/a/b/c", "/a/b", true},   {"/a/b/c/d", "/a/b", true}, {"/a/bc", "/a/b", false},
      {"/a/b", "/a/b", false},    {"/a", "/a/b", false},      {"/x/b/c", "/a/b", false},
      {"/a/b/c", "/a/b/", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(is_strictly_inside(c.path, c.dir), c.inside) << c.path << " in " << c.dir;
  }
}

}  // namespace
}  // namespace shell
