/*
 * Checks the diagnostics record from log bytes to JSON. Most tests put a real log, or a folder in
 * its place, in a temporary directory, run the builder on it and compare status, tail and
 * locations. The log helpers generate both the input and the expected tail, so the line numbers in
 * a case show which lines survive the cut. JSON output and path splitting are tested without
 * touching the disk, and one test takes its locations from environment variables.
 */
#include "sidecar/diagnostics.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/testing.h"

namespace fs = std::filesystem;
using testing_support::EnvGuard;
using testing_support::TempDir;
using testing_support::write_file;

namespace sidecar {
namespace {

std::string numbered_lines(int from, int to, const std::string& eol) {
  std::string out;
  for (int i = from; i <= to; ++i) out += "line " + std::to_string(i) + eol;
  return out;
}

// Needs from <= to, since pop_back on an empty string is undefined. The last break goes because
// the tail joins lines with "\n" and ends without one.
std::string joined_lines(int from, int to) {
  std::string out = numbered_lines(from, to, "\n");
  out.pop_back();
  return out;
}

struct TailCase {
  const char* name;
  std::string log;
  std::string status;
  std::string tail;
};

TEST(BackendDiagnostics, LogContentToStatusAndTail) {
  const std::string fffd = "\xEF\xBF\xBD";
  // The cut keeps 40 lines: 100 lines plus an unterminated "tail" make 101, so 62 to 100 and
  // "tail" remain. One final break ends the last line, but a second adds an empty line. After "x"
  // come 50 empty lines; the last 40 of them join into 39 breaks, and the status stays "present"
  // because blankness is judged on the whole file.
  const std::vector<TailCase> cases = {
      {"hundred_lines_keep_last_forty", numbered_lines(1, 100, "\n"), "present", joined_lines(61, 100)},
      {"hundred_lines_without_final_break", numbered_lines(1, 100, "\n") + "tail", "present",
       joined_lines(62, 100) + "\ntail"},
      {"forty_one_lines", numbered_lines(1, 41, "\n"), "present", joined_lines(2, 41)},
      {"three_lines", numbered_lines(1, 3, "\n"), "present", joined_lines(1, 3)},
      {"crlf_lines", numbered_lines(1, 3, "\r\n"), "present", joined_lines(1, 3)},
      {"trailing_empty_line_kept", "a\nb\n\n", "present", "a\nb\n"},
      {"secrets_masked", "boot\n[err] password=hunter2 user=a\n", "present",
       "boot\n[err] password=[redacted] user=a"},
      {"invalid_utf8_replaced", "ok \xFF\xFE end\n\xE2\x82\n", "present",
       "ok " + fffd + fffd + " end\n" + fffd},
      {"empty_file", "", "empty", ""},
      {"only_blanks_and_breaks", "  \n\t\r\n \n\n", "empty", ""},
      {"unicode_blanks_only", "\u00a0\u3000\n", "empty", ""},
      {"blank_tail_after_text", "x\n" + std::string(50, '\n'), "present", std::string(39, '\n')},
  };
  for (const auto& c : cases) {
    TempDir dir;
    write_file(dir / "sidecar.log", c.log);
    const auto d = build_backend_diagnostics(dir / "sidecar.log", std::nullopt);
    // The case name is streamed because all cases share this loop and a failure would not
    // otherwise tell which one broke.
    EXPECT_EQ(d.log_status, c.status) << c.name;
    EXPECT_EQ(d.log_tail, c.tail) << c.name;
  }
}

TEST(BackendDiagnostics, LogLocationStates) {
  TempDir dir;
  const fs::path log = dir / "logs" / "sidecar.log";

  // Neither the log nor its folder exists yet; both locations are still reported, as they are
  // filled in before the existence check.
  auto absent = build_backend_diagnostics(log, dir.path());
  EXPECT_EQ(absent.log_status, "missing");
  EXPECT_EQ(absent.log_tail, "");
  EXPECT_EQ(absent.log_path, log.string());
  EXPECT_EQ(absent.log_dir, (dir / "logs").string());
  EXPECT_EQ(absent.data_dir, dir.path().string());

  auto none = build_backend_diagnostics(std::nullopt, std::nullopt);
  EXPECT_EQ(none.log_status, "missing");
  EXPECT_EQ(none.log_path, std::nullopt);
  EXPECT_EQ(none.log_dir, std::nullopt);
  EXPECT_EQ(none.data_dir, std::nullopt);

  // A folder where the log should be: its metadata reads, its bytes do not.
  fs::create_directories(log);
  // Capture has to surround the build call, which writes the read error to stderr.
  testing::internal::CaptureStderr();
  auto unreadable = build_backend_diagnostics(log, dir.path());
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(unreadable.log_status, "unreadable");
  EXPECT_EQ(unreadable.log_tail, "");
  EXPECT_EQ(err.rfind("[sidecar] could not read log for diagnostics: ", 0), 0u) << err;
  EXPECT_EQ(err.back(), '\n');
}

TEST(BackendDiagnostics, JsonMembersInOrder) {
  BackendDiagnostics d;
  d.log_status = "present";
  d.log_tail = "x";
  d.log_path = "/tmp/l.log";
  d.app_version = "0.1.101";
  d.os = "linux x86_64";
  const desktop::Json j = to_json(d);
  std::vector<std::string> keys;
  for (auto it = j.begin(); it != j.end(); ++it) keys.push_back(it.key());
  // Members left unset, here log_dir and data_dir, keep their place and become null.
  EXPECT_EQ(keys, (std::vector<std::string>{"log_status", "log_tail", "log_path", "log_dir", "data_dir",
                                            "app_version", "os"}));
  EXPECT_EQ(j.dump(),
            R"({"log_status":"present","log_tail":"x","log_path":"/tmp/l.log","log_dir":null,)"
            R"("data_dir":null,"app_version":"0.1.101","os":"linux x86_64"})");
}

TEST(BackendDiagnostics, UsesTheLogLocationAndDataDirectoryOfTheEnvironment) {
  TempDir dir;
  const fs::path log = dir / "custom" / "backend.txt";
  write_file(log, "started\n");
  EnvGuard env;
  env.set("CORVANE_SIDECAR_LOG", log.string()).set("CORVANE_DATA_DIR", (dir / "data").string());
  const auto d = get_backend_failure_diagnostics();
  EXPECT_EQ(d.log_status, "present");
  EXPECT_EQ(d.log_tail, "started");
  // The variable's path is used as it stands, so the log's folder is unrelated to the data
  // directory.
  EXPECT_EQ(d.log_path, log.string());
  EXPECT_EQ(d.log_dir, (dir / "custom").string());
  EXPECT_EQ(d.data_dir, (dir / "data").string());
  // Has to change together with build_config::kAppVersion.
  EXPECT_EQ(d.app_version, "0.1.101");
#if defined(__linux__) && defined(__x86_64__)
  EXPECT_EQ(d.os, "linux x86_64");
#endif
}

TEST(BackendDiagnostics, PathParent) {
  struct Case {
    std::string in;
    std::optional<std::string> parent;
  };
  // An empty parent differs from none: "logs/" first loses its separator, then yields "", while
  // "/" has nothing below the root and yields none.
  const std::vector<Case> cases = {
      {"/a/b/sidecar.log", "/a/b"}, {"sidecar.log", ""}, {"logs/", ""}, {"/a/", "/"},
      {"/a", "/"},                  {"/", std::nullopt},  {"", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto got = path_parent(c.in);
    EXPECT_EQ(got ? std::optional<std::string>(got->string()) : std::nullopt, c.parent) << c.in;
  }
}

}  // namespace
}  // namespace sidecar
