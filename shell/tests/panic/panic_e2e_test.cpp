// Real panics of the probe program against a loopback server that records
// the crash events.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "panic/http_recorder.h"
#include "support/testing.h"

extern char** environ;

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing_support::HttpRecorder;
using testing_support::read_file;
using testing_support::TempDir;
using testing_support::write_file;

namespace {

// Variables the probe must not inherit from whoever runs the tests.
const std::vector<std::string> kControlled = {
    "CORVANE_DATA_DIR", "QUILLSTEAD_DATA_DIR", "APPDATA",     "USERPROFILE", "LOCALAPPDATA",
    "XDG_DATA_HOME",    "HOME",                "CORVANE_BETA_TELEMETRY",    "http_proxy",
    "HTTP_PROXY",       "https_proxy",         "HTTPS_PROXY", "all_proxy",   "ALL_PROXY"};

class Probe {
 public:
  Probe(const fs::path& scratch, const std::vector<std::string>& args,
        const std::map<std::string, std::string>& env)
      : out_(scratch / "probe.out"), err_(scratch / "probe.err") {
    const char* bin = std::getenv("PANIC_PROBE_BIN");
    if (!bin) throw std::runtime_error("PANIC_PROBE_BIN is not set");
    std::vector<std::string> env_strings;
    for (char** e = environ; *e; ++e) {
      std::string entry = *e;
      std::string name = entry.substr(0, entry.find('='));
      bool controlled = false;
      for (const auto& c : kControlled) controlled |= (c == name);
      if (!controlled) env_strings.push_back(entry);
    }
    for (const auto& [k, v] : env) env_strings.push_back(k + "=" + v);
    std::vector<char*> envp;
    for (auto& s : env_strings) envp.push_back(s.data());
    envp.push_back(nullptr);

    std::vector<std::string> argv_strings = {bin};
    argv_strings.insert(argv_strings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& s : argv_strings) argv.push_back(s.data());
    argv.push_back(nullptr);

    int pipe_fds[2];
    if (::pipe2(pipe_fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[0], 0);
    posix_spawn_file_actions_addopen(&actions, 1, out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    started_ = std::chrono::steady_clock::now();
    int rc = posix_spawn(&pid_, bin, &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe_fds[0]);
    stdin_fd_ = pipe_fds[1];
    if (rc != 0) throw std::runtime_error("posix_spawn failed");
  }

  ~Probe() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (stdin_fd_ >= 0) ::close(stdin_fd_);
  }

  void send_line() {
    ssize_t n = ::write(stdin_fd_, "go\n", 3);
    ASSERT_EQ(n, 3);
  }

  // The exit code (128 + signal when killed); kills the probe after 60 s.
  int wait() {
    auto deadline = std::chrono::steady_clock::now() + 60s;
    int status = 0;
    while (::waitpid(pid_, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, &status, 0);
        break;
      }
      std::this_thread::sleep_for(10ms);
    }
    pid_ = -1;
    elapsed_ = std::chrono::steady_clock::now() - started_;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

  // Waits until standard error holds `text`; false after 30 s.
  bool wait_for_stderr(const std::string& text) {
    auto deadline = std::chrono::steady_clock::now() + 30s;
    while (std::chrono::steady_clock::now() < deadline) {
      if (err().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(10ms);
    }
    return false;
  }

  std::string out() const { return read_file(out_); }
  std::string err() const { return read_file(err_); }
  std::chrono::steady_clock::duration elapsed() const { return elapsed_; }

 private:
  fs::path out_, err_;
  pid_t pid_ = -1;
  int stdin_fd_ = -1;
  std::chrono::steady_clock::time_point started_;
  std::chrono::steady_clock::duration elapsed_{};
};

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
    std::size_t end = text.find("\n\n=== panic at", pos);
    end = end == std::string::npos ? text.size() : end + 2;
    std::string rec = text.substr(pos, end - pos);
    Record r;
    std::size_t h = rec.find('\n');
    r.header = rec.substr(0, h);
    EXPECT_TRUE(std::regex_match(r.header, head)) << r.header;
    std::size_t bt = rec.find("\n--- backtrace ---\n");
    EXPECT_NE(bt, std::string::npos) << rec;
    if (bt == std::string::npos) break;
    r.message = rec.substr(h + 1, bt - h - 1);
    r.backtrace = rec.substr(bt + 19);
    EXPECT_EQ(rec.substr(rec.size() - 2), "\n\n") << rec;
    records.push_back(r);
    pos = end;
  }
  return records;
}

struct PanicE2E : ::testing::Test {
  TempDir scratch;
  fs::path data = scratch / "data";
  fs::path log() const { return data / "logs" / "shell_panic.log"; }
  std::map<std::string, std::string> env_with_consent() {
    return {{"CORVANE_DATA_DIR", data.string()}, {"CORVANE_BETA_TELEMETRY", "1"}};
  }
};

TEST_F(PanicE2E, TwoPanicsGiveTwoRecordsAndTwoEvents) {
  HttpRecorder server;
  Probe probe(scratch.path(), {"twice", server.origin()}, env_with_consent());
  EXPECT_EQ(probe.wait(), 101);
  EXPECT_EQ(probe.out(), "worker joined ok=0\n");

  auto records = parse_log(read_file(log()));
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].message, "first panic");
  EXPECT_EQ(records[1].message, "second panic");
  for (const auto& r : records) {
    EXPECT_NE(r.header.find("panic_probe.cpp:"), std::string::npos) << r.header;
    EXPECT_NE(r.backtrace.find("runtime::panic("), std::string::npos) << r.backtrace;
  }

  std::string err = probe.err();
  static const std::regex worker_report(
      R"(thread 'worker' panicked at [^\n]*panic_probe\.cpp:[0-9]+:[0-9]+:\nfirst panic\n)");
  static const std::regex main_report(
      R"(thread 'main' panicked at [^\n]*panic_probe\.cpp:[0-9]+:[0-9]+:\nsecond panic\n)");
  EXPECT_TRUE(std::regex_search(err, worker_report)) << err;
  EXPECT_TRUE(std::regex_search(err, main_report)) << err;
  EXPECT_EQ(err.find("[crash_reporter]"), std::string::npos) << err;

  auto reqs = server.requests();
  ASSERT_EQ(reqs.size(), 2u);
  std::string device_id = read_file(data / ".device_id");
  EXPECT_EQ(device_id.size(), 36u);
  std::vector<std::string> messages;
  for (const auto& r : reqs) {
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.target, "/v1/anon-event");
    EXPECT_EQ(r.header("X-Tlm-Device"), device_id);
    EXPECT_EQ(r.header("Content-Type"), "application/json");
    auto event = nlohmann::ordered_json::parse(r.body);
    std::vector<std::string> keys;
    for (auto& [k, v] : event.items()) keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"app_version", "device_id", "event_type", "message",
                                              "occurred_at", "os", "severity", "stack"}));
    EXPECT_EQ(event["device_id"], device_id);
    EXPECT_EQ(event["event_type"], "crash");
    EXPECT_EQ(event["severity"], "fatal");
    EXPECT_EQ(event["os"], "linux");
    messages.push_back(event["message"]);
  }
  EXPECT_TRUE(std::regex_match(messages[0], std::regex(R"(panicked at .*panic_probe\.cpp:[0-9]+:[0-9]+:\nfirst panic)")))
      << messages[0];
  EXPECT_TRUE(std::regex_match(messages[1], std::regex(R"(panicked at .*panic_probe\.cpp:[0-9]+:[0-9]+:\nsecond panic)")))
      << messages[1];
}

TEST_F(PanicE2E, SecondPanicDuringReportSkipsOnlyItsReport) {
  HttpRecorder server(HttpRecorder::Mode::Hold);
  Probe probe(scratch.path(), {"concurrent", server.origin()}, env_with_consent());
  // The first panic's report is in flight: its record is already written and
  // its default report not yet printed.
  ASSERT_TRUE(server.wait_for_requests(1, 30s));
  auto records = parse_log(read_file(log()));
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].message, "first panic");
  EXPECT_EQ(probe.err().find("first panic"), std::string::npos);

  probe.send_line();
  ASSERT_TRUE(probe.wait_for_stderr("panicked at "));
  EXPECT_NE(probe.err().find("thread 'second' panicked at "), std::string::npos);
  records = parse_log(read_file(log()));
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[1].message, "second panic");

  server.release();
  EXPECT_EQ(probe.wait(), 0);
  EXPECT_EQ(probe.out(), "joined 0 0\n");
  std::string err = probe.err();
  auto second_at = err.find("thread 'second' panicked at ");
  auto first_at = err.find("thread 'first' panicked at ");
  ASSERT_NE(first_at, std::string::npos) << err;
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
  EXPECT_EQ(probe.wait(), 101);
  std::string err = probe.err();
  const std::string failed = "[crash_reporter] anon-event POST failed: ";
  auto failed_at = err.find(failed);
  ASSERT_NE(failed_at, std::string::npos) << err;
  EXPECT_NE(err.find("timed out", failed_at), std::string::npos) << err;
  EXPECT_LT(failed_at, err.find("thread 'main' panicked at "));
  EXPECT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(parse_log(read_file(log())).size(), 1u);
  // The one overall limit ended the wait: no retry, no second limit.
  auto secs = std::chrono::duration<double>(probe.elapsed()).count();
  EXPECT_GE(secs, 4.5);
  EXPECT_LT(secs, 10.0);
}

TEST_F(PanicE2E, WithoutConsentNothingIsSent) {
  HttpRecorder server;
  write_file(data / "config.json", R"({"privacy":{"crash_reporting_enabled":false}})");
  Probe probe(scratch.path(), {"exception", server.origin()}, env_with_consent());
  EXPECT_EQ(probe.wait(), 0);
  EXPECT_EQ(probe.out(), "joined 0 0\n");
  auto records = parse_log(read_file(log()));
  ASSERT_EQ(records.size(), 2u);
  std::multiset<std::string> messages = {records[0].message, records[1].message};
  EXPECT_EQ(messages, (std::multiset<std::string>{"escaped error", "<unrecognized panic payload>"}));
  EXPECT_TRUE(server.requests().empty());
  EXPECT_EQ(probe.err().find("[crash_reporter]"), std::string::npos);
}

TEST_F(PanicE2E, NoDataDirectoryStillReportsAndPrintsDefault) {
  HttpRecorder server;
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
  EXPECT_TRUE(std::regex_match(reqs[0].header("X-Tlm-Device"),
                               std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")));
  EXPECT_FALSE(fs::exists(data));
}

}  // namespace
