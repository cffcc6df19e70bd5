#include "sidecar/supervisor_test_fixture.h"
#include "support/http_recorder.h"

namespace sidecar_test {
namespace {

using testing_support::write_file;

std::string starting(int seconds) {
  return "The background service is taking longer than usual to start                                  (over " +
         std::to_string(seconds) + "s). Still trying\xE2\x80\xA6";
}

TEST(Readiness, StartingTextHas34BlanksAndOneEllipsis) {
  EXPECT_EQ(sidecar::backend_starting_text(std::chrono::seconds(45)), starting(45));
  EXPECT_NE(starting(45).find("start" + std::string(34, ' ') + "(over 45s)"), std::string::npos);
}

class ReadinessTest : public SupervisorTest {};

// Creates a file when an event is emitted, so that a backend told to wait
// for the file acts at that point of the boot wait.
class TriggeringApp : public testing_support::FakeApp {
 public:
  TriggeringApp(std::string event, fs::path file) : event_(std::move(event)), file_(std::move(file)) {}
  bool emit(const std::string& event, const desktop::Json& payload) override {
    if (event == event_) write_file(file_, "");
    return FakeApp::emit(event, payload);
  }

 private:
  std::string event_;
  fs::path file_;
};

TEST_F(ReadinessTest, BootWaitOutcomes) {
  const std::string p = std::to_string(port_);
  const std::string addr = "127.0.0.1:" + p;
  const std::string go = utf8(data_ / "go");
  // The first wait runs out only where a case needs it to: short budgets
  // there, and the backend acts when backend-starting has been emitted.
  struct Case {
    const char* name;
    std::string opts;
    std::chrono::seconds first, extended;
    std::vector<std::string> events;
    std::vector<desktop::Json> payloads;
    std::vector<std::string> out;
    std::string last_err;
  } cases[] = {
      {"ready at once", "", kReadyBudget, 0s, {"backend-ready"}, {port_}, {"Backend ready on port " + p}, ""},
      {"exits before listening",
       "exit_after_ms=0,exit_code=3,no_listen",
       kReadyBudget,
       0s,
       {"backend-failed"},
       {"Backend exited with code 3 during startup"},
       {},
       "[sidecar] Backend exited with code 3 during startup"},
      {"ready during the extended wait",
       "listen_when=" + go,
       1s,
       kReadyBudget,
       {"backend-starting", "backend-recovered", "backend-ready"},
       {starting(1), port_, port_},
       {"Backend ready on port " + p + " (after extended wait)"},
       "[sidecar] still starting after 1s: sidecar did not start listening on " + addr + " within 1s"},
      {"never listens",
       "no_listen",
       1s,
       1s,
       {"backend-starting", "backend-failed"},
       {starting(1), "sidecar did not start listening on " + addr + " within 1s"},
       {},
       "[sidecar] backend never started listening: sidecar did not start listening on " + addr + " within 1s"},
      {"exits during the extended wait",
       "no_listen,exit_when=" + go + ",exit_code=3",
       1s,
       kReadyBudget,
       {"backend-starting", "backend-failed"},
       {starting(1), "sidecar exited (code Some(3)) before listening on " + addr},
       {},
       "[sidecar] backend never started listening: sidecar exited (code Some(3)) before listening on " + addr},
  };
  write_file(data_ / ".boot-version", "0.1.101");  // known version
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(data_ / "go");
    app_ = std::make_shared<TriggeringApp>("backend-starting", data_ / "go");
    clear_lines();
    opts(c.opts);
    set_budgets(c.first, c.extended);
    run();
    EXPECT_EQ(event_names(), c.events);
    const auto events = app_->events();
    for (std::size_t i = 0; i < events.size() && i < c.payloads.size(); ++i) EXPECT_EQ(events[i].payload, c.payloads[i]);
    EXPECT_EQ(out_lines(), c.out);
    if (!c.last_err.empty()) {
      EXPECT_EQ(err_lines().back(), c.last_err);
    }
    if (std::string(c.name) == "never listens") {
      auto st = sidecar::backend_try_wait();  // left running in the slot
      ASSERT_TRUE(st);
      EXPECT_EQ(st->kind, sidecar::BackendStatus::Kind::Running);
    }
    sidecar::shutdown_backend();
    wait_idle();
  }
}

TEST_F(ReadinessTest, BootVersionChoosesTheBudget) {
  struct Case {
    std::optional<std::string> content;
    bool first_launch;
  } cases[] = {
      {std::nullopt, true}, {"0.1.100", true}, {"0.1.101", false}, {"0.1.101\n", false}, {"  0.1.101 \r\n", false},
      {"\xFF\xFE", true},
  };
  for (const auto& c : cases) {
    fs::remove(data_ / ".boot-version");
    if (c.content) write_file(data_ / ".boot-version", *c.content);
    clear_lines();
    opts("");
    run();
    const bool announced = has_line("[sidecar] first launch for this version — allowing " +
                                    std::to_string(kReadyBudget.count()) + "s to boot");
    EXPECT_EQ(announced, c.first_launch) << c.content.value_or("<none>");
    if (c.first_launch) {
      EXPECT_EQ(read_file(data_ / ".boot-version"), "0.1.101");
    }
    sidecar::shutdown_backend();
    wait_idle();
  }
}

TEST_F(ReadinessTest, ReadyPortAndMonitor) {
  write_file(data_ / ".boot-version", "0.1.101");
  const fs::path go = data_ / "go";
  struct Case {
    std::string opts;
    std::string died;
  } cases[] = {
      {"exit_code=3", "Backend exited with code 3"},
#ifdef _WIN32
      // An access violation's code, 0xC0000005, read as a signed number.
      {"crash_signal=11", "Backend exited with code -1073741819"},
#else
      {"crash_signal=11", "Backend exited with code -11"},
#endif
  };
  for (const auto& c : cases) {
    app_ = std::make_shared<testing_support::FakeApp>();
    clear_lines();
    fs::remove(go);
    // The backend ends only once it was found ready.
    opts(c.opts + ",exit_when=" + utf8(go));
    run();
    ASSERT_EQ(event_names(), std::vector<std::string>{"backend-ready"})
        << c.opts << "\n" << said() << read_file(data_ / "logs" / "sidecar.log");
    EXPECT_EQ(sidecar::ready_backend_port(), port_);
    write_file(go, "");
    const auto died = app_->wait_for("backend-died", testing_support::kProcessWait);
    ASSERT_TRUE(died) << c.opts;
    EXPECT_EQ(died->payload, c.died);
    EXPECT_TRUE(has_line("[sidecar] " + c.died));
    wait_idle();  // the monitor has ended
    EXPECT_EQ(sidecar::ready_backend_port(), port_);  // kept after the exit
    sidecar::shutdown_backend();
  }
}

TEST_F(ReadinessTest, GracefulShutdownIsNotADeath) {
  opts("api_key=k");
  run();
  ASSERT_EQ(event_names(), (std::vector<std::string>{"backend-ready"}));
  // The monitor has seen the backend running before the shutdown takes it.
  const int polls = sidecar::testing::monitor_polls();
  testing_support::wait_until([&] { return sidecar::testing::monitor_polls() >= polls + 2; });
  ASSERT_GE(sidecar::testing::monitor_polls(), polls + 2);
  sidecar::shutdown_backend();
  wait_idle();
  EXPECT_EQ(event_names(), (std::vector<std::string>{"backend-ready"}));
}

class ShutdownTest : public SupervisorTest {
 protected:
  std::string url() { return "http://127.0.0.1:" + std::to_string(port_) + "/api/system/shutdown"; }
  // The messages of shutdown_backend alone.
  std::vector<std::string> shut_down() {
    clear_lines();
    sidecar::shutdown_backend();
    return err_lines();
  }
};

TEST_F(ShutdownTest, Paths) {
  const std::string requesting = "[sidecar] requesting graceful shutdown: POST " + url();
  const std::string exited = "[sidecar] backend (bootloader) exited gracefully";
  // Without the break, a backend that was not asked to exit waits out the
  // deadline and is ended with its job.
  const std::string timed_out = "[sidecar] graceful shutdown timed out after 1s — hard-killing backend";
  const std::string by_break = console_break_delivered() ? exited : timed_out;
  struct Case {
    const char* name;
    std::string opts;
    bool write_wrong_key;
    std::vector<std::string> lines;
  } cases[] = {
      {"answered 200", "api_key=secret-1", false,
       {requesting, "[sidecar] shutdown endpoint replied HTTP 200 — waiting for child exit", exited}},
      {"wrong key: 401", "api_key=secret-1", true,
       {requesting, "[sidecar] shutdown POST failed (HTTP status 401) — falling back to signals", by_break}},
      {"no key on disk", "", false, {"[sidecar] graceful shutdown skipped — no API key on disk yet", by_break}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(data_ / ".api_key");
    const fs::path pid_file = data_ / "pid";
    fs::remove(pid_file);
    opts(c.opts + (c.opts.empty() ? "" : ",") + "pid_file=" + utf8(pid_file));
    run();
    ASSERT_EQ(event_names().back(), "backend-ready");
    const auto pid = wait_for_pid(pid_file);
    ASSERT_TRUE(pid);
    if (c.write_wrong_key) write_file(data_ / ".api_key", R"({"api_key":"wrong"})");
    // A backend that exits gets all the time it needs; one that cannot be
    // stopped waits out a short deadline.
    set_shutdown_deadline(c.lines.back() == timed_out ? 1s : kReadyBudget);
    const auto lines = shut_down();
    EXPECT_EQ(lines, c.lines);
    for (const auto& l : lines) EXPECT_EQ(l.find("secret-1"), std::string::npos);
    EXPECT_TRUE(gone_within(*pid));
    EXPECT_EQ(shut_down(), std::vector<std::string>{});  // a second call does nothing
    wait_idle();
  }
}

TEST_F(ShutdownTest, AlreadyDeadBackend) {
  const fs::path go = data_ / "go";
  opts("api_key=k,exit_code=0,exit_when=" + utf8(go));
  run();
  ASSERT_EQ(event_names(), std::vector<std::string>{"backend-ready"});
  write_file(go, "");
  ASSERT_TRUE(app_->wait_for("backend-died", testing_support::kProcessWait));
  // Someone else listens on the port the backend had: it must not be sent
  // the key.
  testing_support::HttpRecorder stranger(testing_support::HttpRecorder::Mode::Answer, 204, port_);
  // No time to wait: the first look at the process must find it ended.
  set_shutdown_deadline(0s);
  EXPECT_EQ(shut_down(), (std::vector<std::string>{"[sidecar] graceful shutdown skipped — backend already exited",
                                                    "[sidecar] backend (bootloader) exited gracefully"}));
  EXPECT_TRUE(stranger.requests().empty());
}

TEST_F(ShutdownTest, StubbornBackendIsKilledWithItsJob) {
  // An earlier backend that a retry left in the job, with a grandchild in a
  // session of its own, and the current one that ignores everything.
  const fs::path g1 = data_ / "g1", g2 = data_ / "g2";
  opts("no_listen,grandchild=" + utf8(g1));
  set_budgets(0s, 0s);
  run();
  auto holder = platform::LoopbackListener::bind(port_);
  opts("api_key=k,shutdown_status=500,ignore_term,grandchild=" + utf8(g2));
  set_budgets(kReadyBudget, kReadyBudget);
  run();
  ASSERT_EQ(event_names().back(), "backend-ready");
  const auto grandchild1 = wait_for_pid(g1), grandchild2 = wait_for_pid(g2);
  ASSERT_TRUE(grandchild1 && grandchild2);
  const std::uint32_t pids[] = {*grandchild1, *grandchild2};
  for (auto pid : pids) ASSERT_TRUE(alive(pid)) << pid;

  set_shutdown_deadline(1s);
  const auto lines = shut_down();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1], "[sidecar] shutdown POST failed (HTTP status 500) — falling back to signals");
  EXPECT_EQ(lines[2], "[sidecar] graceful shutdown timed out after 1s — hard-killing backend");
  for (auto pid : pids) EXPECT_TRUE(gone_within(pid)) << pid;
}

}  // namespace
}  // namespace sidecar_test
