
/*
 * Checks how a backend's output is cut into tagged lines, where the log file lies and when it is
 * rotated, and which leftover extraction folders get swept. The plain tests call the path, line
 * and sweep functions directly. The fixture tests start a backend with an option string, let the
 * supervisor's pumps write the log and read the file back. Most of that reading comes after
 * wait_idle, since the pumps may still be writing before it; the test of a backend that keeps
 * running polls the file instead.
 */
#include "sidecar/supervisor_test_fixture.h"

namespace sidecar_test {
namespace {

using testing_support::write_file;

// The extension is replaced, not kept: backend.txt turns into backend.log.1, and a name without
// one gets .log.1 added. The sidecar.log case alone could not tell this from simply appending .1.
TEST(BackendLog, RotatedNames) {
  EXPECT_EQ(sidecar::rotated_log_path("/d/logs/sidecar.log"), fs::path("/d/logs/sidecar.log.1"));
  EXPECT_EQ(sidecar::rotated_log_path("/d/backend.txt"), fs::path("/d/backend.log.1"));
  EXPECT_EQ(sidecar::rotated_log_path("/d/noext"), fs::path("/d/noext.log.1"));
}

TEST(BackendLog, Location) {
  testing_support::TempDir t;
  testing_support::EnvGuard env;
  env.set("CORVANE_DATA_DIR", utf8(t.path())).unset("QUILLSTEAD_DATA_DIR").set("CORVANE_SIDECAR_LOG", "");
  EXPECT_EQ(sidecar::backend_log_path(), fs::path(""));
  env.unset("CORVANE_SIDECAR_LOG");
  EXPECT_EQ(sidecar::backend_log_path(), t / "logs" / "sidecar.log");
  // QUILLSTEAD_DATA_DIR is unset already, so none of the variables named in this test can supply a
  // folder now. The answer is then no path at all, not a relative one.
  for (const char* v : {"CORVANE_DATA_DIR", "APPDATA", "USERPROFILE", "XDG_DATA_HOME", "HOME"}) env.unset(v);
  EXPECT_EQ(sidecar::backend_log_path(), std::nullopt);
}

// A carriage return ends a line as a line feed does, but blank text before a lone one is dropped,
// so "\r\r" logs nothing. A CRLF pair is one line end even when split: "a\r" then "\nb\n" gives a
// and b with no empty line between. An empty line ended by LF or CRLF is kept.
TEST(LogLineWriter, CutsStreamsIntoLines) {
  // The cap counts the bytes of the text without the tag, and a line of exactly this length stays
  // whole. With one byte less, a following two-byte character would pass the cap by one, so the
  // cut falls before it and the character moves to the next line.
  const std::string max(sidecar::kMaxLogLine, 'x');
  const std::string e_acute = "\xC3\xA9";
  struct Case {
    const char* name;
    std::vector<std::string> reads;
    std::string log;
  } cases[] = {
      {"lines", {"a\nb\n"}, "[out] a\n[out] b\n"},
      {"empty line", {"\n"}, "[out] \n"},
      {"crlf", {"a\r\nb\r\n"}, "[out] a\n[out] b\n"},
      {"line across reads", {"ab", "cd\n"}, "[out] abcd\n"},
      {"crlf across reads", {"a\r", "\nb\n"}, "[out] a\n[out] b\n"},
      {"empty crlf line across reads", {"a\n\r", "\nb\n"}, "[out] a\n[out] \n[out] b\n"},
      {"progress bar", {"\r 10%", "\r 20%\r 30%", "\n"}, "[out]  10%\n[out]  20%\n[out]  30%\n"},
      {"carriage returns only", {"\r\r", "\r"}, ""},
      {"unended last line", {"tail"}, "[out] tail\n"},
      {"character across reads", {"caf\xC3", "\xA9\n"}, "[out] caf" + e_acute + "\n"},
      {"invalid bytes", {"bad \xFF\xFE end\n"}, "[out] bad \xEF\xBF\xBD\xEF\xBF\xBD end\n"},
      {"longest whole line", {max, "\n"}, "[out] " + max + "\n"},
      {"longer line cut", {max, "yz"}, "[out] " + max + "\n[out] yz\n"},
      {"cut before a character", {max.substr(1), e_acute + "y\n"},
       "[out] " + max.substr(1) + "\n[out] " + e_acute + "y\n"},
      {"unended flood", {max, max, max.substr(2)}, "[out] " + max + "\n[out] " + max + "\n[out] " + max.substr(2) + "\n"},
  };
  for (const auto& c : cases) {
    // Each case needs its own writer, because an unended line or half a character is carried from
    // one feed to the next.
    sidecar::LogLineWriter writer("out");
    std::string log;
    for (const auto& r : c.reads) writer.feed(r, log);
    // Logs what is still held without a line end and adds one; the "tail" case gets its only line
    // here.
    writer.finish(log);
    EXPECT_EQ(log, c.log) << c.name;
  }
}

// Nine reads make 73728 bytes, which pass the cap once but not twice. The one full line has to
// come out during the feeds; the rest stays in the writer because finish is not called.
TEST(LogLineWriter, UnendedOutputIsLoggedAtTheCapNotAtTheEnd) {
  sidecar::LogLineWriter writer("err");
  std::string log;
  for (int i = 0; i < 9; ++i) writer.feed(std::string(8192, 'u'), log);  // 72 KiB, no line end
  EXPECT_EQ(log, "[err] " + std::string(sidecar::kMaxLogLine, 'u') + "\n");
}

class BackendLogTest : public SupervisorTest {
 protected:
  // Starts a backend that exits by itself and waits until its pumps are done.
  void run_to_end(const std::string& o) {
    opts(o);
    run();
    sidecar::shutdown_backend();
    wait_idle();
  }
  // The default place under the test's data directory. A test that redirects the log has to read
  // its own path instead.
  fs::path log() { return data_ / "logs" / "sidecar.log"; }
};

TEST_F(BackendLogTest, LineFormat) {
  run_to_end("log_sample");
  const std::string content = read_file(log());
  // The header begins with a line feed, so the file's very first byte is one and a later session
  // is set off from the text before it.
  const std::string header_start = "\n===== sidecar session start (pid ";
  ASSERT_EQ(content.rfind(header_start, 0), 0u) << content.substr(0, 80);
  const auto header_end = content.find(") =====\n");
  ASSERT_NE(header_end, std::string::npos);
  const std::string header = content.substr(0, header_end);
  EXPECT_NE(header.find(", unix_ms "), std::string::npos);
  // The searched ending ") =====\n" is 8 characters long, so the body starts at the first line
  // after the header.
  const std::string body = content.substr(header_end + 8);
  // Each stream keeps its order; the two interleave by line only.
  std::string out, err;
  // Whatever lacks the [err] tag is added to out, so an untagged or torn line shows as a mismatch
  // there instead of being lost.
  std::size_t start = 0;
  while (start < body.size()) {
    const auto end = body.find('\n', start);
    ASSERT_NE(end, std::string::npos);
    const std::string line = body.substr(start, end - start + 1);
    (line.rfind("[err] ", 0) == 0 ? err : out) += line;
    start = end + 1;
  }
  EXPECT_EQ(err, "[err] ready\n");
  EXPECT_EQ(out, "[out] \n[out] " + std::string(20000, 'x') +
                     "\n[out] bad \xEF\xBF\xBD\xEF\xBF\xBD end\n[out] after invalid\n[out] tail\n");
}

TEST_F(BackendLogTest, ProgressBarsAndUnendedOutputReachTheLogWhileTheBackendRuns) {
  // Each backend keeps running after its output, so only what the pump
  // logged on its own can be there.
  const std::string many_updates = "progress=5000";
  std::string updates;
  for (int i = 1; i <= 5000; ++i) updates += "[out] progress " + std::to_string(i) + "/5000\n";
  // 200000 bytes hold three capped lines. The remainder has no line end, stays in the writer and
  // is therefore not expected while the backend runs.
  const std::string us(sidecar::kMaxLogLine, 'u');
  struct Case {
    std::string opts;
    std::string logged;
  } cases[] = {
      {"progress=5000", updates},
      {"unended=200000", "[out] " + us + "\n[out] " + us + "\n[out] " + us + "\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.opts);
    // A new session appends to an existing log, so the first case's lines would otherwise stand
    // before the second's.
    fs::remove(log());
    opts(c.opts + ",no_listen");
    sidecar::testing::Timings t = sidecar::testing::timings();
    // With no budget both boot waits give up at once and run returns, yet the silent backend stays
    // alive in the slot. Both first budgets are cleared, so it does not matter whether
    // .boot-version exists.
    t.new_version_budget = t.known_version_budget = t.extended_budget = 0s;
    sidecar::testing::set_timings(t);
    run();
    // Reads the file afresh on each call and gives an empty text until the whole header is there.
    const auto body = [&] {
      const std::string content = read_file(log());
      const auto header_end = content.find(") =====\n");
      return header_end == std::string::npos ? std::string() : content.substr(header_end + 8);
    };
    testing_support::wait_until([&] { return body().size() >= c.logged.size(); });
    EXPECT_EQ(body(), c.logged);
    // Comes after the comparison because the end of the stream makes the pump log the held
    // remainder too.
    sidecar::shutdown_backend();
    wait_idle();
  }
}

// Two levels of the data path are missing at the start, so the folder created on the way must be
// private as well, not just the last one.
TEST_F(BackendLogTest, CreatedFilesAndFoldersAreTheUsersOnly) {
  const fs::path data = data_ / "new" / "Corvane";
  env_.set("CORVANE_DATA_DIR", utf8(data));
  run_to_end("exit_after_ms=0,no_listen");
  for (const fs::path& p : {data.parent_path(), data, data / "logs", data / "logs" / "sidecar.log", data / ".boot-version"})
    EXPECT_TRUE(testing_support::private_to_user(p)) << utf8(p);
}

// The limit itself is still allowed: 8 x 1024 x 1024 = 8388608 bytes are appended to, while
// 9000000 bytes are moved to sidecar.log.1, replacing the generation already there.
TEST_F(BackendLogTest, RotationPastEightMebibytes) {
  const std::string header = "\n===== sidecar session start (pid ";
  struct Case {
    std::size_t size;
    bool rotated;
  } cases[] = {{8388608, false}, {9000000, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    const std::string earlier(c.size, 'o');
    write_file(data_ / "logs" / "sidecar.log.1", "previous generation");
    write_file(log(), earlier);
    clear_lines();
    run_to_end("exit_after_ms=0,no_listen");
    const std::string now = read_file(log());
    if (c.rotated) {
      EXPECT_EQ(fs::file_size(data_ / "logs" / "sidecar.log.1"), c.size);
      // Only this session's short header should be in the fresh file; a copy of the old text would
      // be far larger.
      EXPECT_LT(now.size(), 200u);
      EXPECT_EQ(now.rfind(header, 0), 0u) << now << said();
    } else {
      EXPECT_EQ(read_file(data_ / "logs" / "sidecar.log.1"), "previous generation");
      // This session's header follows the earlier lines in the same file.
      ASSERT_GT(now.size(), c.size) << said();
      EXPECT_TRUE(now.starts_with(earlier));
      EXPECT_EQ(now.substr(c.size, header.size()), header) << said();
    }
  }
}

// The nested folder does not exist yet and has to be created for the log. The second run appends:
// one header's final line feed and the next one's leading line feed make the blank line searched
// for below.
TEST_F(BackendLogTest, CustomLocationAndTwoSessions) {
  testing_support::TempDir t;
  const fs::path custom = t / "nested" / "backend.txt";
  env_.set("CORVANE_SIDECAR_LOG", utf8(custom));
  run_to_end("exit_after_ms=0,no_listen");
  run_to_end("exit_after_ms=0,no_listen");
  const std::string content = read_file(custom);
  EXPECT_EQ(content.rfind("\n===== sidecar session start", 0), 0u);
  EXPECT_NE(content.find(" =====\n\n===== sidecar session start"), std::string::npos) << content;
  EXPECT_FALSE(fs::exists(log()));
}

TEST_F(BackendLogTest, NoLocationOrUnopenableLogStillDrainsTheBackend) {
  // No data directory at all: no file and nothing on standard error; a
  // backend that floods its output still runs to its end.
  for (const char* v : {"CORVANE_DATA_DIR", "APPDATA", "USERPROFILE", "XDG_DATA_HOME", "HOME"}) env_.unset(v);
  // A pipe that nobody reads fills up and blocks its writer, so reaching exit code 0 shows that
  // the output was drained although there was no file to put it in.
  run_to_end("flood=20000,exit_after_ms=0,no_listen");
  EXPECT_EQ(event_names(), (std::vector<std::string>{"backend-failed"}));
  EXPECT_EQ(app_->events()[0].payload, "Backend exited with code 0 during startup");
  for (const auto& l : err_lines()) EXPECT_EQ(l.find("sidecar log"), std::string::npos) << l;

  // A log path that cannot be opened (a folder).
  testing_support::TempDir t;
  env_.set("CORVANE_SIDECAR_LOG", utf8(t.path()));
  clear_lines();
  // A fresh app, so that events()[0] below belongs to the second run.
  app_ = std::make_shared<testing_support::FakeApp>();
  run_to_end("flood=20000,exit_after_ms=0,no_listen");
  // Only the start of the message is compared, as the reason after the colon is the system's own
  // text.
  bool reported = false;
  for (const auto& l : err_lines())
    reported = reported || l.rfind("[sidecar] could not open sidecar log " + utf8(t.path()) + ": ", 0) == 0;
  EXPECT_TRUE(reported);
  EXPECT_EQ(app_->events()[0].payload, "Backend exited with code 0 during startup");
}

// Sets the modification time to now minus age; a negative age puts it in the future.
void set_age(const fs::path& p, std::chrono::system_clock::time_point now, std::chrono::seconds age) {
#ifdef _WIN32
  // MinGW's std::filesystem cannot set a folder's time: SetFileTime on a
  // handle opened for backup. FILETIME counts 100 ns from 1601.
  using Ticks = std::chrono::duration<long long, std::ratio<1, 10000000>>;
  // The system clock counts from 1970, which lies 11644473600 s after 1601; in units of 100 ns
  // that is the number added here.
  const long long ticks =
      std::chrono::duration_cast<Ticks>((now - age).time_since_epoch()).count() + 116444736000000000LL;
  const FILETIME ft{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
  const HANDLE h = CreateFileW(p.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                               nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE) << utf8(p);
  EXPECT_TRUE(SetFileTime(h, nullptr, nullptr, &ft));
  CloseHandle(h);
#else
  // The file clock may count from another epoch than the system clock, so the time is converted,
  // not copied.
  fs::last_write_time(p, std::chrono::file_clock::from_sys(now - age));
#endif
}

// An age of one hour is enough: 3600 s is removed, 3599 s is kept. A plain file stays even with a
// matching name, and so does a folder dated in the future.
TEST(Sweep, StaleExtractionFolders) {
  testing_support::TempDir t;
  const fs::path root = t / "corvane-sidecar";
  const auto now = std::chrono::system_clock::now();
  struct Entry {
    const char* name;
    bool folder;
    std::chrono::seconds age;
    bool removed;
  } entries[] = {
      // "_mei4712": Windows names ignore case, so not "_mei4711".
      {"_MEI4711", true, 7200s, true},  {"pyi-12", true, 3600s, true},   {"_MEI0001", true, 3599s, false},
      {"_mei4712", true, 7200s, false}, {"other", true, 7200s, false},   {"_MEIfile", false, 7200s, false},
      {"pyi-future", true, -60s, false},
  };
  for (const auto& e : entries) {
    if (e.folder) {
      fs::create_directories(root / e.name / "inner");
      write_file(root / e.name / "inner" / "f", "x");
    } else {
      fs::create_directories(root);
      write_file(root / e.name, "x");
    }
  }
  // Done after everything is created, since adding "inner" to a folder renews that folder's
  // modification time.
  for (const auto& e : entries) set_age(root / e.name, now, e.age);
  EXPECT_EQ(sidecar::sweep_stale_extractions_in(root, now), 2);
  for (const auto& e : entries) EXPECT_EQ(fs::exists(root / e.name), !e.removed) << e.name;
  EXPECT_EQ(sidecar::sweep_stale_extractions_in(t / "missing", now), 0);
}

TEST(Sweep, SummaryLineOnlyWhenSomethingWasRemoved) {
  testing_support::TempDir t;
  testing_support::EnvGuard env;
  // The temporary folder: TMPDIR on POSIX, TMP (then TEMP) on Windows.
  for (const char* v : {"TMPDIR", "TMP", "TEMP"}) env.set(v, utf8(t.path()));
  std::vector<std::string> out;
  sidecar::testing::set_message_sink([&](sidecar::Stream s, const std::string& l) {
    if (s == sidecar::Stream::Out) out.push_back(l);
  });
  sidecar::run_stale_extraction_sweep();  // no root
  const fs::path root = t / "corvane-sidecar";
  fs::create_directories(root / "_MEI4711");
  // Just created, so it is too young to be swept and the summary must count 1, not 2.
  fs::create_directories(root / "_MEI9999");
  set_age(root / "_MEI4711", std::chrono::system_clock::now(), 7200s);
  sidecar::run_stale_extraction_sweep();
  // The sink refers to the local vector out, so it must be removed before the test returns.
  sidecar::testing::set_message_sink({});
  EXPECT_EQ(out, (std::vector<std::string>{"[sidecar] swept 1 stale extraction dir(s) from " + utf8(root)}));
}

}  // namespace
}  // namespace sidecar_test
