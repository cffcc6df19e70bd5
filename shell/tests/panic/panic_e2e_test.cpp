// Real panics of the probe program against a loopback server that records
// the crash events.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/paths.h"
#include "platform/process.h"
#include "support/http_recorder.h"
#include "support/testing.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing_support::EnvGuard;
using testing_support::HttpRecorder;
using testing_support::read_file;
using testing_support::TempDir;
using testing_support::write_file;

namespace {

#ifdef _WIN32
// The value each crash event must carry in its "os" field.
const std::string kOs = "windows";
#else
const std::string kOs = "linux";
#endif

// Variables the probe must not inherit from whoever runs the tests.
const std::vector<std::string> kControlled = {
    "CORVANE_DATA_DIR", "QUILLSTEAD_DATA_DIR", "APPDATA",     "USERPROFILE", "LOCALAPPDATA",
    "XDG_DATA_HOME",    "HOME",                "CORVANE_BETA_TELEMETRY",    "http_proxy",
    "HTTP_PROXY",       "https_proxy",         "HTTPS_PROXY", "all_proxy",   "ALL_PROXY"};

// The probe program: PANIC_PROBE_BIN, else beside this test program.
fs::path probe_program() {
  // The variable wins over the search beside this program.
  if (const auto bin = platform::env_utf8("PANIC_PROBE_BIN")) return platform::path_from_utf8(*bin);
  const auto self = platform::current_exe();
  if (!self) throw std::runtime_error("PANIC_PROBE_BIN is not set");
  // The extension is carried over from this program: ".exe" gives "panic_probe.exe", an empty one
  // gives "panic_probe".
  return self->parent_path() / ("panic_probe" + self->extension().string());
}

// The probe started with `args` and `env` on top of ours (without the
// controlled variables); its output streams collected as they arrive.
class Probe {
 public:
  Probe(const fs::path& scratch, const std::vector<std::string>& args,
        const std::map<std::string, std::string>& env)
      : go_(scratch / "probe.go") {
    // The unsetting has to come before spawn. `env` is applied on top afterwards, so a test can
    // still hand the probe a controlled variable such as CORVANE_DATA_DIR.
    EnvGuard own_env;  // the child inherits ours at start
    for (const auto& name : kControlled) own_env.unset(name);
    platform::LaunchSpec spec;
    spec.program = probe_program();
    spec.args = args;
    spec.env.assign(env.begin(), env.end());
    // Added after assign(), which replaces the whole list. Only the "concurrent" mode reads it.
    spec.env.emplace_back("PANIC_PROBE_GO_FILE", platform::path_to_utf8(go_));
    started_ = std::chrono::steady_clock::now();
    auto child = platform::spawn(spec);
    if (!child) throw std::runtime_error("could not start the probe: " + child.error());
    child_.emplace(std::move(*child));
    // Moved into members because the reader threads keep references to the pipes, and wait() drops
    // child_ before those threads are joined.
    out_pipe_ = std::move(*child_->stdout_pipe);
    err_pipe_ = std::move(*child_->stderr_pipe);
    out_reader_ = drain(out_pipe_, out_);
    err_reader_ = drain(err_pipe_, err_);
  }

  // Cleans up when a test leaves early, as a failed ASSERT does. The kill comes before the joins:
  // a reader goes on until its pipe ends, and a thread still joinable when destroyed would
  // terminate the test program. After wait() nothing is left to do here.
  ~Probe() {
    if (child_) {
      child_->kill(1);
      child_->wait();
    }
    if (out_reader_.joinable()) out_reader_.join();
    if (err_reader_.joinable()) err_reader_.join();
  }

  // Lets the probe's waiting thread go on.
  void go() { write_file(go_, "go\n"); }

  // The exit code; kills the probe after 60 s.
  int wait() {
    auto status = child_->wait_for(60s);
    // Either the waiting failed or the 60 s passed without an exit code; without the kill the next
    // wait could block for good.
    if (!status || !status->has_value()) child_->kill(1);
    const auto code = child_->wait();
    // Taken before the readers are joined, so it covers the probe's life and not the draining of
    // its output.
    elapsed_ = std::chrono::steady_clock::now() - started_;
    // An empty child_ tells the destructor that there is nothing left to kill.
    child_.reset();
    // Once both readers are done, out() and err() hold the complete output; before wait() returns
    // they may hold only a part.
    out_reader_.join();
    err_reader_.join();
    return code ? *code : -1;
  }

  // Waits until standard error holds `text`.
  bool wait_for_stderr(const std::string& text) {
    // Each poll searches a fresh copy from err(), so the lock is free between polls and the reader
    // can append.
    return testing_support::wait_until([&] { return err().find(text) != std::string::npos; });
  }

  // Returns a copy made under the lock, since the reader thread may be appending at the same
  // moment.
  std::string out() const {
    std::lock_guard lock(mu_);
    return out_;
  }
  std::string err() const {
    std::lock_guard lock(mu_);
    return err_;
  }
  std::chrono::steady_clock::duration elapsed() const { return elapsed_; }

 private:
  // The thread keeps `pipe` and `into` by reference, so both must outlive it; the callers pass
  // members, and the thread is joined before they go.
  std::thread drain(platform::ReadPipe& pipe, std::string& into) {
    return std::thread([this, &pipe, &into] {
      char buf[4096];
      // A result of 0 or less ends the thread. The read runs without the lock, so a silent probe
      // does not block out() or err().
      for (std::ptrdiff_t n; (n = pipe.read(buf, sizeof buf)) > 0;) {
        std::lock_guard lock(mu_);
        // Text-mode streams on Windows end lines with CR LF.
        for (std::ptrdiff_t i = 0; i < n; ++i)
          if (buf[i] != '\r') into.push_back(buf[i]);
      }
    });
  }

  fs::path go_;
  std::optional<platform::Child> child_;
  mutable std::mutex mu_;
  std::string out_, err_;
  platform::ReadPipe out_pipe_, err_pipe_;
  std::thread out_reader_, err_reader_;
  std::chrono::steady_clock::time_point started_;
  // Zero until wait() has run.
  std::chrono::steady_clock::duration elapsed_{};
};

// One panic as read from the log. The header has lost its line end, while the backtrace keeps the
// blank line that closes the record.
struct Record {
  std::string header;
  std::string message;
  std::string backtrace;
};

// Splits the panic log into records, checking each one's frame.
std::vector<Record> parse_log(const std::string& text) {
  static const std::regex head(R"(=== panic at unix=[1-9][0-9]* location=[^\n]*:[0-9]+:[0-9]+ ===)");
  std::vector<Record> records;
  std::size_t pos = 0;
  while (pos < text.size()) {
    // A record ends only where a blank line is followed by a new header, so blank lines inside a
    // message or backtrace do not split it. With the match at 120, end becomes 122: the two line
    // ends stay with this record and the next starts at its "===".
    std::size_t end = text.find("\n\n=== panic at", pos);
    end = end == std::string::npos ? text.size() : end + 2;
    std::string rec = text.substr(pos, end - pos);
    Record r;
    std::size_t h = rec.find('\n');
    r.header = rec.substr(0, h);
    EXPECT_TRUE(std::regex_match(r.header, head)) << r.header;
    std::size_t bt = rec.find("\n--- backtrace ---\n");
    EXPECT_NE(bt, std::string::npos) << rec;
    // Without the marker the offsets below would be meaningless, and the records found so far are
    // returned.
    if (bt == std::string::npos) break;
    // With the header's line end at 50 and the marker at 62, the message is the 62 - 50 - 1 = 11
    // characters from 51, as for "first panic". The marker itself is 19 characters long, counting
    // both line ends.
    r.message = rec.substr(h + 1, bt - h - 1);
    r.backtrace = rec.substr(bt + 19);
    EXPECT_EQ(rec.substr(rec.size() - 2), "\n\n") << rec;
    records.push_back(r);
    pos = end;
  }
  return records;
}

// A fresh scratch directory for each test. `data` is built from `scratch` and so must be declared
// after it.
struct PanicE2E : ::testing::Test {
  TempDir scratch;
  fs::path data = scratch / "data";
  fs::path log() const { return data / "logs" / "shell_panic.log"; }
  std::map<std::string, std::string> env_with_consent() {
    return {{"CORVANE_DATA_DIR", platform::path_to_utf8(data)}, {"CORVANE_BETA_TELEMETRY", "1"}};
  }
};

TEST_F(PanicE2E, TwoPanicsGiveTwoRecordsAndTwoEvents) {
  HttpRecorder server;
  Probe probe(scratch.path(), {"twice", server.origin()}, env_with_consent());
  EXPECT_EQ(probe.wait(), 101);
  EXPECT_EQ(probe.out(), "worker joined ok=0\n");

  auto records = parse_log(read_file(log()));
  // Fatal, because the records are indexed below.
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].message, "first panic");
  EXPECT_EQ(records[1].message, "second panic");
  for (const auto& r : records) {
    // The location must be the place in the probe that called panic, not one inside the runtime.
    EXPECT_NE(r.header.find("panic_probe.cpp:"), std::string::npos) << r.header;
    if (testing_support::backtraces_name_functions()) {
      EXPECT_NE(r.backtrace.find("runtime::panic("), std::string::npos) << r.backtrace;
    }
  }

  std::string err = probe.err();
  static const std::regex worker_report(
      R"(thread 'worker' panicked at [^\n]*panic_probe\.cpp:[0-9]+:[0-9]+:\nfirst panic\n)");
  static const std::regex main_report(
      R"(thread 'main' panicked at [^\n]*panic_probe\.cpp:[0-9]+:[0-9]+:\nsecond panic\n)");
  EXPECT_TRUE(std::regex_search(err, worker_report)) << err;
  EXPECT_TRUE(std::regex_search(err, main_report)) << err;
  // The reporter prints this prefix when a POST fails; here both were answered.
  EXPECT_EQ(err.find("[crash_reporter]"), std::string::npos) << err;

  auto reqs = server.requests();
  ASSERT_EQ(reqs.size(), 2u);
  std::string device_id = read_file(data / ".device_id");
  // 32 hex digits and 4 hyphens.
  EXPECT_EQ(device_id.size(), 36u);
  std::vector<std::string> messages;
  for (const auto& r : reqs) {
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.target, "/v1/anon-event");
    EXPECT_EQ(r.header("X-Tlm-Device"), device_id);
    EXPECT_EQ(r.header("Content-Type"), "application/json");
    // ordered_json keeps the keys as they stand in the body; plain json would sort them, and the
    // comparison below could not notice a changed order. An extra key fails it too.
    auto event = nlohmann::ordered_json::parse(r.body);
    std::vector<std::string> keys;
    for (auto& [k, v] : event.items()) keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"app_version", "device_id", "event_type", "message",
                                              "occurred_at", "os", "severity", "stack"}));
    EXPECT_EQ(event["device_id"], device_id);
    EXPECT_EQ(event["event_type"], "crash");
    EXPECT_EQ(event["severity"], "fatal");
    EXPECT_EQ(event["os"], kOs);
    messages.push_back(event["message"]);
  }
  // The worker is joined before the main thread panics, so the requests have a fixed order.
  // regex_match covers the whole message: nothing may follow the panic's text.
  EXPECT_TRUE(std::regex_match(messages[0], std::regex(R"(panicked at .*panic_probe\.cpp:[0-9]+:[0-9]+:\nfirst panic)")))
      << messages[0];
  EXPECT_TRUE(std::regex_match(messages[1], std::regex(R"(panicked at .*panic_probe\.cpp:[0-9]+:[0-9]+:\nsecond panic)")))
      << messages[1];
}

// The server holds the first panic's request open while a second thread panics. That second panic
// must still be logged and printed at once, but send no event.
TEST_F(PanicE2E, SecondPanicDuringReportSkipsOnlyItsReport) {
  HttpRecorder server(HttpRecorder::Mode::Hold);
  Probe probe(scratch.path(), {"concurrent", server.origin()}, env_with_consent());
  // The first panic's report is in flight: its record is already written and
  // its default report not yet printed.
  ASSERT_TRUE(server.wait_for_requests(1, testing_support::kProcessWait)) << probe.err();
  auto records = parse_log(read_file(log()));
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].message, "first panic");
  EXPECT_EQ(probe.err().find("first panic"), std::string::npos);

  // The second thread panics only once this file exists, which keeps the order of the two panics
  // certain.
  probe.go();
  ASSERT_TRUE(probe.wait_for_stderr("panicked at "));
  EXPECT_NE(probe.err().find("thread 'second' panicked at "), std::string::npos);
  // The log record is written before the default report is printed, so having seen the report on
  // standard error is enough to read the log.
  records = parse_log(read_file(log()));
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[1].message, "second panic");

  // Must come before wait(): the first thread is still held up in its report.
  server.release();
  EXPECT_EQ(probe.wait(), 0);
  EXPECT_EQ(probe.out(), "joined 0 0\n");
  std::string err = probe.err();
  auto second_at = err.find("thread 'second' panicked at ");
  auto first_at = err.find("thread 'first' panicked at ");
  ASSERT_NE(first_at, std::string::npos) << err;
  // Also fails if the second report is absent, as npos is less than no position.
  EXPECT_LT(second_at, first_at);
  EXPECT_EQ(err.find("[crash_reporter]"), std::string::npos) << err;
  auto reqs = server.requests();
  ASSERT_EQ(reqs.size(), 1u);
  EXPECT_NE(nlohmann::json::parse(reqs[0].body)["message"].get<std::string>().find("first panic"),
            std::string::npos);
}

TEST_F(PanicE2E, ServerThatNeverAnswersCostsAboutFiveSeconds) {
  HttpRecorder server(HttpRecorder::Mode::Silent);
  Probe probe(scratch.path(), {"main", server.origin()}, env_with_consent());
  ASSERT_TRUE(server.wait_for_requests(1, testing_support::kProcessWait)) << probe.err();
  const auto asked = std::chrono::steady_clock::now();
  ASSERT_TRUE(probe.wait_for_stderr("[crash_reporter] anon-event POST failed: ")) << probe.err();
  const auto gave_up = std::chrono::steady_clock::now() - asked;
  EXPECT_EQ(probe.wait(), 101);
  std::string err = probe.err();
  const std::string failed = "[crash_reporter] anon-event POST failed: ";
  auto failed_at = err.find(failed);
  ASSERT_NE(failed_at, std::string::npos) << err;
  EXPECT_NE(err.find("timed out", failed_at), std::string::npos) << err;
  // The failure is reported first, and the default report still follows it.
  EXPECT_LT(failed_at, err.find("thread 'main' panicked at "));
  EXPECT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(parse_log(read_file(log())).size(), 1u);
  // The one overall limit ended the wait: no retry, no second limit. It
  // began before the request went out, so the probe's whole life is at least
  // as long; it ended less than two limits after the request came, which
  // leaves out the probe's start, slow on a busy machine.
  EXPECT_GE(std::chrono::duration<double>(probe.elapsed()).count(), 4.5);
  EXPECT_LT(std::chrono::duration<double>(gave_up).count(), 10.0);
}

TEST_F(PanicE2E, WithoutConsentNothingIsSent) {
  HttpRecorder server;
  // Written before the probe starts. The environment still gives consent, so this shows that the
  // setting in the file prevails.
  write_file(data / "config.json", R"({"privacy":{"crash_reporting_enabled":false}})");
  Probe probe(scratch.path(), {"exception", server.origin()}, env_with_consent());
  EXPECT_EQ(probe.wait(), 0);
  EXPECT_EQ(probe.out(), "joined 0 0\n");
  auto records = parse_log(read_file(log()));
  ASSERT_EQ(records.size(), 2u);
  // The two throwing threads run side by side and may log in either order, hence a multiset. The
  // thrown int has no text of its own and gets the placeholder.
  std::multiset<std::string> messages = {records[0].message, records[1].message};
  EXPECT_EQ(messages, (std::multiset<std::string>{"escaped error", "<unrecognized panic payload>"}));
  EXPECT_TRUE(server.requests().empty());
  EXPECT_EQ(probe.err().find("[crash_reporter]"), std::string::npos);
}

TEST_F(PanicE2E, NoDataDirectoryStillReportsAndPrintsDefault) {
  HttpRecorder server;
  // No CORVANE_DATA_DIR is given, and the constructor has removed the other variables a data
  // directory could come from.
  Probe probe(scratch.path(), {"worker", server.origin()}, {{"CORVANE_BETA_TELEMETRY", "yes"}});
  EXPECT_EQ(probe.wait(), 0);
  std::string err = probe.err();
  const std::string line =
      "[shell-panic-hook] could not write shell_panic.log; original panic follows\n";
  auto line_at = err.find(line);
  ASSERT_NE(line_at, std::string::npos) << err;
  EXPECT_LT(line_at, err.find("thread 'worker' panicked at "));
  auto reqs = server.requests();
  ASSERT_EQ(reqs.size(), 1u);
  // No .device_id file exists to compare with, so only the form is checked: a random (version 4)
  // UUID, with 4 leading the third group and 8, 9, a or b the fourth.
  EXPECT_TRUE(std::regex_match(reqs[0].header("X-Tlm-Device"),
                               std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")));
  EXPECT_FALSE(fs::exists(data));
}

}  // namespace
