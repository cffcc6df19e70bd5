/*
 * Tests the updater from single functions up to the whole flow. The version, signature, manifest
 * and URL tests call one function each with tables of good and bad input, and match errors by a
 * piece of their text. The Update tests run check, download and install in turn against a loopback
 * server, through a fixture that starts with a valid newer release and lets each test spoil one
 * thing. The Install tests work directly on files in a temporary folder.
 */
#include "updater/updater.h"

#include <gtest/gtest.h>
#include <sodium.h>

#ifdef _WIN32
#include <windows.h>
#endif

#include "build_config.h"
#include "support/testing.h"
#include "updater/loopback_update_server.h"

namespace {

namespace fs = std::filesystem;
using update_testing::b64;
using update_testing::LoopServer;
using update_testing::Signer;
using testing_support::read_file;
using testing_support::TempDir;
using testing_support::write_file;

TEST(Version, OrdersBySemanticVersionPrecedence) {
  // Strictly ascending, because the loops derive the expected sign from the indexes. Several
  // neighbours would sort wrongly as plain text: 0.1.9 before 0.1.100, and beta.2 before beta.11.
  const std::vector<std::string> ascending = {"0.1.9",         "0.1.100",     "v0.1.101",     "0.1.102-alpha",
                                              "0.1.102-alpha.1", "0.1.102-alpha.beta", "0.1.102-beta.2",
                                              "0.1.102-beta.11", "0.1.102-rc.1", "0.1.102",   "0.2.0",
                                              "1.0.0"};
  for (std::size_t i = 0; i < ascending.size(); ++i) {
    // Each of the 12 entries meets all 12, so both directions and equality with itself are
    // covered.
    for (std::size_t j = 0; j < ascending.size(); ++j) {
      auto a = updater::Version::parse(ascending[i]), b = updater::Version::parse(ascending[j]);
      ASSERT_TRUE(a && b) << ascending[i] << " " << ascending[j];
      EXPECT_EQ(a->compare(*b), i < j ? -1 : i > j ? 1 : 0) << ascending[i] << " vs " << ascending[j];
    }
  }
  EXPECT_EQ(updater::Version::parse("0.1.101+build.7")->compare(*updater::Version::parse("0.1.101")), 0);
  // "1.2.-3" is cut at its dash, leaving "1.2." with an empty third part, which number refuses.
  // "1.2.3-" and "1.2.3-a..b" fail on an empty pre-release identifier, and " 1.2.3" on the space
  // before its first digit.
  for (const char* bad : {"", "1", "1.2", "1.2.3.4", "a.b.c", "1.2.-3", "1.2.3-", "1.2.3-a..b", " 1.2.3"})
    EXPECT_FALSE(updater::Version::parse(bad)) << bad;
}

TEST(Verify, AcceptsOnlyAGoodSignatureOfTheAnnouncedVersion) {
  const Signer key, other;
  const std::string data = "new program bytes";
  struct Case {
    const char* name;
    std::string data, signature, pubkey, version;
    const char* error;  // nullptr: verifies
  };
  // The copy keeps other's key id but takes key's public bytes. The id comparison then passes, and
  // the signature check itself has to refuse the file.
  Signer same_id = other;  // same key id, different key
  std::memcpy(same_id.pk, key.pk, sizeof key.pk);
  std::string tc = "timestamp:1765700000\tfile:corvane\tversion:0.1.102";
  // Each bad case is sound up to the check it aims at, so the expected text shows which stage
  // refused it. The altered comment names the expected version, for example, and can only be
  // stopped by the comment's global signature.
  const std::vector<Case> cases = {
      {"prehashed", data, key.sign(data, tc), key.pubkey(), "0.1.102", nullptr},
      {"legacy", data, key.sign(data, tc, false), key.pubkey(), "0.1.102", nullptr},
      {"v prefix", data, key.sign(data, "version:v0.1.102"), key.pubkey(), "v0.1.102", nullptr},
      {"tampered file", data + "!", key.sign(data, tc), key.pubkey(), "0.1.102", "does not match its file"},
      {"tampered legacy", "New program bytes", key.sign(data, tc, false), key.pubkey(), "0.1.102",
       "does not match its file"},
      {"wrong key", data, other.sign(data, tc), key.pubkey(), "0.1.102", "different key"},
      {"same key id, other key", data, other.sign(data, tc), same_id.pubkey(), "0.1.102", "does not match"},
      {"altered trusted comment", data, key.sign(data, "version:0.1.101", true, "version:0.1.102"), key.pubkey(),
       "0.1.102", "trusted comment was altered"},
      {"other version", data, key.sign(data, "version:0.1.101"), key.pubkey(), "0.1.102", "signed as version 0.1.101"},
      {"no version", data, key.sign(data, "timestamp:1\tfile:corvane"), key.pubkey(), "0.1.102",
       "does not name a version"},
      {"not base64", data, "%%%", key.pubkey(), "0.1.102", "not valid Base64"},
      {"bad key", data, key.sign(data, tc), b64("just one line"), "0.1.102", "public key is malformed"},
  };
  for (const Case& c : cases) {
    auto r = updater::verify(c.data, c.signature, c.pubkey, c.version);
    if (!c.error) {
      EXPECT_TRUE(r) << c.name << ": " << r.error;
    } else {
      EXPECT_FALSE(r) << c.name;
      // The text is checked as well as the failure, since a refusal for some other reason would
      // hide a check that no longer works.
      EXPECT_NE(r.error.find(c.error), std::string::npos) << c.name << ": " << r.error;
    }
  }
}

TEST(Verify, TheBuildsPublicKeyIsWellFormed) {
  const std::string configured = build_config::kUpdatePubkey;
  if (configured.empty()) GTEST_SKIP() << "this build has no update key";
  const Signer other;
  // Signs with an unrelated key on purpose. verify compares key ids only after the configured key
  // has passed the Base64, length and "Ed" checks, so this exact error proves that the key is well
  // formed.
  auto r = updater::verify("x", other.sign("x", "version:1.0.0"), configured, "1.0.0");
  EXPECT_EQ(r.error, "the update was signed with a different key");
}

TEST(Manifest, ReadsThisPlatformsEntryAndRejectsIncompleteOnes) {
  // Two platforms with different URLs show that the requested entry is picked and not simply the
  // first or the last.
  auto m = updater::parse_manifest(
      R"({"version":"v0.1.102","notes":"Fixes","pub_date":"2026-12-01T00:00:00Z",
          "platforms":{"linux-x86_64":{"url":"https://x/c","signature":"c2ln"},"windows-x86_64":{"url":"u","signature":"s"}}})",
      "linux-x86_64");
  ASSERT_TRUE(m) << m.error;
  EXPECT_EQ(m.value->version, "0.1.102");
  EXPECT_EQ(m.value->notes, "Fixes");
  EXPECT_EQ(m.value->url, "https://x/c");
  struct Case {
    const char* text;
    const char* error;
  };
  // The cases follow the order of the checks in parse_manifest. "[]" is valid JSON but no object,
  // while "{" does not parse at all; both give the same error.
  const Case bad[] = {
      {"[]", "not a JSON object"},
      {"{", "not a JSON object"},
      {R"({"platforms":{}})", "missing a version number"},
      {R"({"version":""})", "missing a version number"},
      {R"({"version":"soon"})", "is not valid"},
      {R"({"version":"0.1.102","platforms":{"windows-x86_64":{"url":"u","signature":"s"}}})", "no download for"},
      {R"({"version":"0.1.102","platforms":{"linux-x86_64":{"url":"u"}}})", "no signature"},
  };
  for (const Case& c : bad) {
    auto r = updater::parse_manifest(c.text, "linux-x86_64");
    EXPECT_FALSE(r) << c.text;
    EXPECT_NE(r.error.find(c.error), std::string::npos) << c.text << ": " << r.error;
  }
}

TEST(Fetch, OnlyHttpsOrLoopback) {
  // The upper-case URL shows that scheme and host are compared without regard to case.
  for (const char* ok : {"https://api.corvane.app/downloads/latest.json", "http://127.0.0.1:8123/x",
                         "http://localhost/x", "HTTPS://EXAMPLE.COM/"})
    EXPECT_TRUE(updater::url_allowed(ok)) << ok;
  // The ftp and gopher entries name loopback hosts and are still refused for their scheme. The
  // last http entry only begins with the loopback address, which a prefix test would let through.
  for (const char* no : {"http://api.corvane.app/latest.json", "file:///etc/passwd", "ftp://127.0.0.1/x", "",
                         "http://127.0.0.1.evil.example/", "gopher://localhost/"})
    EXPECT_FALSE(updater::url_allowed(no)) << no;
}

struct UpdateFixture {
  LoopServer server;
  Signer key;
  TempDir dir;
  // Built from dir, so it has to be declared after it: members are initialised in order of
  // declaration.
  fs::path target = dir / "corvane";
  // 300011 bytes, more than curl passes to one write callback, so the body arrives in several
  // chunks.
  std::string payload = std::string(300000, 'N') + "new program";
  updater::Config config;

  UpdateFixture() {
    write_file(target, "old program");
    fs::permissions(target, fs::perms(0755));
    config.endpoint = server.url("/downloads/latest.json");
    config.pubkey = key.pubkey();
    config.current_version = "0.1.101";
    config.platform = "linux-x86_64";
    // The starting state is a valid update from 0.1.101 to 0.1.102. Tests that need something else
    // publish again over it or change config.
    publish("0.1.102", key.sign(payload, "timestamp:1\tversion:0.1.102"), payload);
  }

  // Version, signature and file are independent arguments, so a test can make them disagree.
  // Nothing here checks that they fit together.
  void publish(const std::string& version, const std::string& signature, const std::string& file,
               std::size_t truncated = 0) {
    updater::Json m = {{"version", version},
                       {"notes", "Faster start-up"},
                       {"pub_date", "2026-12-01T00:00:00Z"},
                       {"platforms", {{"linux-x86_64", {{"url", server.url("/files/corvane")}, {"signature", signature}}}}}};
    server.set("/downloads/latest.json", {m.dump()});
    server.set("/files/corvane", {file, 200, truncated});
  }

  // check, download, install: what the update flow does.
  std::string run(std::vector<std::string>* events = nullptr) {
    auto found = updater::check(config);
    // Failures carry the name of their step, so a test sees how far the flow got.
    if (!found) return "check: " + found.error;
    // The outcome succeeded but holds an empty inner optional, which is how check says that
    // nothing newer exists.
    if (!*found.value) return "no update";
    updater::Progress progress;
    std::uint64_t received = 0;
    progress.started = [&](std::optional<std::uint64_t> len) {
      if (events) events->push_back("Started " + (len ? std::to_string(*len) : "?"));
    };
    // Chunks are only summed, not recorded, because their number depends on how the network splits
    // the body.
    progress.chunk = [&](std::uint64_t n) { received += n; };
    progress.finished = [&] {
      if (events) events->push_back("Finished " + std::to_string(received));
    };
    auto bytes = updater::download(config, **found.value, progress);
    if (!bytes) return "download: " + bytes.error;
    auto installed = updater::install(*bytes.value, target);
    return installed ? "installed" : "install: " + installed.error;
  }
};

TEST(Update, GoodUpdateIsOfferedDownloadedWithProgressAndInstalled) {
  UpdateFixture f;
  std::vector<std::string> events;
  EXPECT_EQ(f.run(&events), "installed");
  const std::string size = std::to_string(f.payload.size());
  // Both events carry 300011: the first from the Content-Length header, the second from the summed
  // chunks. Equality of the whole list also shows that each fired exactly once.
  EXPECT_EQ(events, (std::vector<std::string>{"Started " + size, "Finished " + size}));
  EXPECT_EQ(read_file(f.target), f.payload);
#ifndef _WIN32  // Windows files have no mode bits
  EXPECT_EQ(fs::status(f.target).permissions() & fs::perms::all, fs::perms(0755));
#endif
  // One entry means the temporary file was renamed over the target and not left beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(f.dir.path()), fs::directory_iterator()), 1);
}

TEST(Update, NothingIsOfferedUnlessNewer) {
  UpdateFixture f;
  // The same version, an older one, a pre-release of the running one, and the same one with a v.
  // Each is properly signed, so only the version comparison can hold it back.
  for (const char* version : {"0.1.101", "0.1.100", "0.1.101-rc.1", "v0.1.101"}) {
    f.publish(version, f.key.sign(f.payload, std::string("version:") + version), f.payload);
    EXPECT_EQ(f.run(), "no update") << version;
  }
  EXPECT_EQ(read_file(f.target), "old program");
}

TEST(Update, BadDownloadsAreRefusedAndNothingIsReplaced) {
  struct Case {
    const char* name;
    std::function<void(UpdateFixture&)> arrange;
    const char* error;
  };
  // Every case gets its own fixture, so changes do not add up. Without a key, check stops before
  // it sends a request; the other cases pass check and fail in download.
  const std::vector<Case> cases = {
      {"tampered file",
       [](UpdateFixture& f) { f.publish("0.1.102", f.key.sign(f.payload, "version:0.1.102"), f.payload + "x"); },
       "does not match its file"},
      {"wrong key",
       [](UpdateFixture& f) { f.publish("0.1.102", Signer().sign(f.payload, "version:0.1.102"), f.payload); },
       "different key"},
      {"signed as another version",
       [](UpdateFixture& f) { f.publish("0.1.102", f.key.sign(f.payload, "version:0.1.100"), f.payload); },
       "signed as version 0.1.100"},
      {"truncated download",
       [](UpdateFixture& f) {
         // Only 1000 bytes are served, with 5000 passed as the truncation value. curl reports a
         // partial file when a body ends early, and fetch turns that into "cut short" before
         // verify sees any bytes.
         f.publish("0.1.102", f.key.sign(f.payload, "version:0.1.102"), f.payload.substr(0, 1000), 5000);
       },
       "cut short"},
      {"missing file",
       [](UpdateFixture& f) { f.server.set("/files/corvane", {"gone", 404}); }, "answered 404"},
      {"no key configured", [](UpdateFixture& f) { f.config.pubkey.clear(); }, "no update public key"},
  };
  for (const Case& c : cases) {
    UpdateFixture f;
    c.arrange(f);
    const std::string result = f.run();
    EXPECT_NE(result.find(c.error), std::string::npos) << c.name << ": " << result;
    // install is reached only with verified bytes, so the old program must still be there after
    // every refusal.
    EXPECT_EQ(read_file(f.target), "old program") << c.name;
  }
}

TEST(Install, FailureLeavesTheOldProgramAndNoStrayFiles) {
  TempDir dir;
  const fs::path target = dir / "corvane";
  fs::create_directory(target / "");  // a folder where the program should be: rename must fail
  // With a file inside, the folder also cannot be replaced as an empty one could be. The new file
  // is written in full and only the final rename fails, which exercises the late clean-up.
  write_file(target / "keep", "x");
  auto r = updater::install("new", target);
  EXPECT_FALSE(r);
  EXPECT_NE(r.error.find("cannot replace"), std::string::npos) << r.error;
  EXPECT_EQ(read_file(target / "keep"), "x");
  // The single entry is the folder itself, so the temporary file was removed.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);

  // install does not create missing parent folders; it fails and leaves the path absent.
  auto missing = updater::install("new", dir / "no-such-folder" / "corvane");
  EXPECT_FALSE(missing);
  EXPECT_FALSE(fs::exists(dir / "no-such-folder"));
}

TEST(Install, ReplacesThroughASymlinkTheFileItPointsTo) {
  TempDir dir;
  write_file(dir / "real", "old");
#ifdef _WIN32
  if (GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version"))
    GTEST_SKIP() << "Wine 8 makes no file links (CreateSymbolicLinkW does nothing), and deleting a host link "
                    "deletes the file it names";
  const std::wstring link = (dir / "link").native(), real = (dir / "real").native();
  if (!CreateSymbolicLinkW(link.c_str(), real.c_str(), SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE))
    GTEST_SKIP() << "Windows lets only administrators and developer mode make symbolic links";
#else
  fs::create_symlink(dir / "real", dir / "link");
#endif
  // The link is passed as the target. Reading "new" through both names shows that the real file
  // was replaced, and the link check below that the link did not become a regular file.
  ASSERT_TRUE(updater::install("new", dir / "link"));
  EXPECT_EQ(read_file(dir / "real"), "new");
  EXPECT_EQ(read_file(dir / "link"), "new");
#ifndef _WIN32  // MinGW's std::filesystem does not see links
  EXPECT_TRUE(fs::is_symlink(dir / "link"));
#endif
}

}  // namespace
