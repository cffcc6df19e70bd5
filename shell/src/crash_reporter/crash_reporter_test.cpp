/*
 * Tests the stored identifier, the consent rules, the truncation, the event body and the hook as a
 * whole. The code under test reads environment variables and files, so tests that reach it clear
 * the environment first and point the data directory at a temporary folder. The hook tests build
 * on HookFixture: they set consent and the origin, call the hook through report() or the runtime,
 * then compare stderr, the calls to the previous hook and the requests a loopback server recorded.
 * The seams are process-wide, so the fixture resets them after each test.
 */
#include "crash_reporter/crash_reporter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "build_config.h"
#include "support/http_recorder.h"
#include "support/testing.h"

namespace fs = std::filesystem;

#ifdef _WIN32
#define CORVANE_TEST_OS "windows"
#else
#define CORVANE_TEST_OS "linux"
#endif
using testing_support::EnvGuard;
using testing_support::HttpRecorder;
using testing_support::TempDir;
using testing_support::read_file;
using testing_support::write_file;

namespace {

// The third group starts with the version digit 4. The fourth starts with 8, 9, a or b, because
// the top two bits of that byte are fixed to 10.
const std::regex kUuidV4("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");

// Directory variables left over from the machine could lead a test to real user data, a telemetry
// variable could change the consent, and proxy variables could divert posts meant for the loopback
// server.
void clear_env(EnvGuard& env) {
  for (const char* name :
       {"CORVANE_DATA_DIR", "QUILLSTEAD_DATA_DIR", "APPDATA", "USERPROFILE", "LOCALAPPDATA",
        "XDG_DATA_HOME", "HOME", "CORVANE_BETA_TELEMETRY", "http_proxy", "HTTP_PROXY",
        "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}) {
    env.unset(name);
  }
}

TEST(DeviceId, FreshIdentifiersAreLowerCaseUuidV4) {
  std::set<std::string> seen;
  for (int i = 0; i < 200; ++i) {
    std::string id = crash_reporter::new_device_id();
    EXPECT_TRUE(std::regex_match(id, kUuidV4)) << id;
    seen.insert(id);
  }
  // The set drops duplicates, so a size of 200 means that no identifier came twice.
  EXPECT_EQ(seen.size(), 200u);
}

TEST(DeviceId, FileContentRules) {
  struct Case {
    const char* what;
    std::optional<std::string> content;  // none: no file
    std::optional<std::string> kept;     // none: a new identifier replaces it
  };
  // The limit of 64 bytes applies after trimming, and a kept text need not look like a UUID. The
  // Unicode row has a no-break space (C2 A0) in front and an em space (E2 80 83) behind.
  const std::vector<Case> cases = {
      {"blanks and line break trimmed", "  3f1c-id \r\n", "3f1c-id"},
      {"any text up to 64 bytes", std::string(64, 'a'), std::string(64, 'a')},
      {"unicode space trimmed", "\xc2\xa0id\xe2\x80\x83", "id"},
      {"inner blanks kept", "a b", "a b"},
      {"65 bytes", std::string(65, 'a'), std::nullopt},
      {"65 bytes with blanks around", " " + std::string(65, 'a') + " ", std::nullopt},
      {"only whitespace", " \t\r\n ", std::nullopt},
      {"empty", "", std::nullopt},
      {"not UTF-8", "id-\xff", std::nullopt},
      {"missing", std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    // A new folder for each row, so an identifier written for one row is not found by the next.
    TempDir dir;
    EnvGuard env;
    clear_env(env);
    env.set("CORVANE_DATA_DIR", dir.path().string());
    fs::path file = dir / ".device_id";
    if (c.content) write_file(file, *c.content);
    std::string id = crash_reporter::load_or_create_device_id();
    if (c.kept) {
      EXPECT_EQ(id, *c.kept) << c.what;
      // Compared with the raw content: trimming affects the returned value, not the file.
      EXPECT_EQ(read_file(file), *c.content) << c.what << ": file untouched";
    } else {
      EXPECT_TRUE(std::regex_match(id, kUuidV4)) << c.what << ": " << id;
      EXPECT_EQ(read_file(file), id) << c.what << ": written without line break";
      // The second call has to read back what the first one wrote; a new random identifier would
      // differ.
      EXPECT_EQ(crash_reporter::load_or_create_device_id(), id) << c.what << ": stable";
    }
  }
}

TEST(DeviceId, LivesInTheAccountFolderWhichIsCreated) {
  TempDir dir;
  EnvGuard env;
  clear_env(env);
  env.set("CORVANE_DATA_DIR", (dir / "base").string());
  // Makes a1 the active account, which moves the identifier from the base to accounts/a1.
  write_file(dir / "base" / "active_account.json", R"({"active":"a1"})");
  std::string id = crash_reporter::load_or_create_device_id();
  EXPECT_EQ(read_file(dir / "base" / "accounts" / "a1" / ".device_id"), id);
  EXPECT_FALSE(fs::exists(dir / "base" / ".device_id"));
  for (const char* created : {"accounts", "accounts/a1", "accounts/a1/.device_id"})
    EXPECT_TRUE(testing_support::private_to_user(dir / "base" / created)) << created;
}

TEST(DeviceId, UnwritableOrMissingBaseGivesFreshIdentifierEachCall) {
  EnvGuard env;
  clear_env(env);
  // With the directory variables cleared there is no base, so both calls return before touching
  // the disk.
  std::string a = crash_reporter::load_or_create_device_id();
  std::string b = crash_reporter::load_or_create_device_id();
  EXPECT_TRUE(std::regex_match(a, kUuidV4));
  EXPECT_NE(a, b);

  // .device_id is a folder: cannot be read or written.
  TempDir dir;
  env.set("CORVANE_DATA_DIR", dir.path().string());
  // A folder of that name makes both the read and the write fail, and the caller still gets an
  // identifier.
  fs::create_directory(dir / ".device_id");
  a = crash_reporter::load_or_create_device_id();
  b = crash_reporter::load_or_create_device_id();
  EXPECT_TRUE(std::regex_match(a, kUuidV4));
  EXPECT_NE(a, b);
  EXPECT_TRUE(fs::is_directory(dir / ".device_id"));
}

TEST(Consent, ConfigDecidesWhenPresentElseTheVariable) {
  struct Case {
    std::optional<std::string> config;  // none: no config.json
    std::optional<std::string> env;     // none: unset
    bool enabled;
  };
  // A config that has the key decides alone, whatever the type of its value; without the key the
  // variable decides. The last three documents contain true but are cut short, wrapped in an array
  // or not valid UTF-8. A lenient reader would report them as enabled, so the variable is "0"
  // there to make the expected answer false.
  const std::vector<Case> cases = {
      {std::nullopt, std::nullopt, false},
      {std::nullopt, "1", true},
      {std::nullopt, "true", true},
      {std::nullopt, " Yes ", true},
      {std::nullopt, "\tON\n", true},
      {std::nullopt, "TRUE", true},
      {std::nullopt, "0", false},
      {std::nullopt, "y", false},
      {std::nullopt, "", false},
      {std::nullopt, "yes\xff", false},
      {R"({"privacy":{"crash_reporting_enabled":true}})", std::nullopt, true},
      {R"({"privacy":{"crash_reporting_enabled":false}})", "1", false},
      {R"({"privacy":{"crash_reporting_enabled":"true"}})", "1", false},
      {R"({"privacy":{"crash_reporting_enabled":null}})", "1", false},
      {R"({"privacy":{"crash_reporting_enabled":1}})", "1", false},
      {R"({"theme":"dark"})", " Yes ", true},
      {R"({"privacy":{}})", "1", true},
      {R"({"privacy":true})", "1", true},
      {R"({"privacy":{"crash_reporting_enabled":true})", "0", false},  // half-written
      {R"([{"privacy":{"crash_reporting_enabled":true}}])", "0", false},
      {"{\"privacy\":{\"crash_reporting_enabled\":true},\"n\":\"\xff\"}", "0", false},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    TempDir dir;
    EnvGuard env;
    clear_env(env);
    env.set("CORVANE_DATA_DIR", dir.path().string());
    if (cases[i].config) write_file(dir / "config.json", *cases[i].config);
    if (cases[i].env) env.set("CORVANE_BETA_TELEMETRY", *cases[i].env);
    // The rows have no names, so the message gives the index, counted from 0.
    EXPECT_EQ(crash_reporter::crash_reporting_enabled(), cases[i].enabled) << "case " << i;
  }
}

TEST(Consent, ConfigIsReadFromTheBaseNotTheAccountFolder) {
  TempDir dir;
  EnvGuard env;
  clear_env(env);
  env.set("CORVANE_DATA_DIR", dir.path().string());
  write_file(dir / "active_account.json", R"({"active":"a1"})");
  write_file(dir / "accounts" / "a1" / "config.json",
             R"({"privacy":{"crash_reporting_enabled":true}})");
  // The account's own config says true, yet the answer stays false until the base has a
  // config.json too.
  EXPECT_FALSE(crash_reporter::crash_reporting_enabled());
  write_file(dir / "config.json", R"({"privacy":{"crash_reporting_enabled":true}})");
  EXPECT_TRUE(crash_reporter::crash_reporting_enabled());
}

TEST(Truncate, CutsOnCharacterBoundaries) {
  const std::string marker = "\xE2\x80\xA6[truncated]";
  // Three bytes for the ellipsis and eleven for "[truncated]"; the event test below relies on this
  // 14.
  ASSERT_EQ(marker.size(), 14u);
  const std::string e_acute = "\xc3\xa9";
  const std::string euro = "\xe2\x82\xac";
  struct Case {
    std::string text;
    std::size_t limit;
    std::string expected;
  };
  // In the first é row the text has 4099 bytes and byte 4096 is the second half of é, so the cut
  // moves back to 4095 and the whole character goes. In the next é row byte 4096 is the y, so é
  // stays. For the euro sign with limit 2 the cut goes back to 0 and only the marker is left.
  const std::vector<Case> cases = {
      {std::string(5000, 'x'), 4096, std::string(4096, 'x') + marker},
      {std::string(4096, 'x'), 4096, std::string(4096, 'x')},
      {std::string(4097, 'x'), 4096, std::string(4096, 'x') + marker},
      // A two-byte character at 4095 and 4096.
      {std::string(4095, 'x') + e_acute + "yy", 4096, std::string(4095, 'x') + marker},
      // It ends exactly at the limit.
      {std::string(4094, 'x') + e_acute + "y", 4096, std::string(4094, 'x') + e_acute + marker},
      {"ab" + euro, 4, "ab" + marker},
      {euro, 2, marker},
      {"", 0, ""},
      {"a", 0, marker},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(crash_reporter::truncate_for_report(c.text, c.limit), c.expected)
        << c.text.size() << " bytes, limit " << c.limit;
  }
}

TEST(CrashEvent, DescriptionAndCompactBodyInKeyOrder) {
  EXPECT_EQ(crash_reporter::panic_description({"boom\nmore", "src/a.cpp", 3, 7}),
            "panicked at src/a.cpp:3:7:\nboom\nmore");
  EXPECT_EQ(crash_reporter::panic_description({std::nullopt, "src/a.cpp", 3, 7}),
            "panicked at src/a.cpp:3:7");

  std::string body = crash_reporter::build_crash_event("dev-1", "panicked at f:1:2:\n\"q\"",
                                                       "  0: frame\n", 1700000000123);
  // Comparing the whole string fixes the order of the members, the escaping and the absence of
  // spaces at once.
  EXPECT_EQ(body, std::string(R"({"app_version":")") + build_config::kAppVersion +
                      R"(","device_id":"dev-1","event_type":"crash","message":"panicked at f:1:2:\n\"q\"",)"
                      R"("occurred_at":1700000000123,"os":")" CORVANE_TEST_OS R"(","severity":"fatal","stack":"  0: frame\n"})");

  // Long fields are cut; bytes that are not UTF-8 do not stop the event.
  body = crash_reporter::build_crash_event("d", std::string(5000, 'm') + "\xff",
                                           std::string(40000, 's'), 0);
  auto event = nlohmann::json::parse(body);
  // The stray byte sits after 5000 letters, so the cut at 4096 removes it before the event is
  // written out.
  EXPECT_EQ(event["message"].get<std::string>().size(), 4096u + 14);
  EXPECT_EQ(event["stack"].get<std::string>().size(), 32000u + 14);
  // This text is short enough to stay whole, so the bad byte reaches the JSON writer, which puts
  // the three bytes of U+FFFD in its place.
  body = crash_reporter::build_crash_event("d", "bad \xff byte", "", 0);
  EXPECT_EQ(nlohmann::json::parse(body)["message"], "bad \xef\xbf\xbd byte");
}

// A data directory, a loopback server as the telemetry origin, and a
// recording previous hook.
struct HookFixture : ::testing::Test {
  TempDir dir;
  EnvGuard env;
  // Guards previous_calls, since one test runs the previous hook on a second thread.
  std::mutex mu;
  std::vector<std::string> previous_calls;
  runtime::PanicHook previous = [this](const runtime::PanicInfo& info) {
    std::lock_guard lock(mu);
    previous_calls.push_back(info.message.value_or("<none>"));
  };

  void SetUp() override {
    clear_env(env);
    env.set("CORVANE_DATA_DIR", dir.path().string());
    // A known identifier, so that the header and the body can be compared with a fixed value.
    write_file(dir / ".device_id", "dev-1234");
  }
  // Without this a later test could post to a server that is gone or run a callback that still
  // refers to this fixture.
  void TearDown() override { crash_reporter::set_test_seams({}); }
  void point_at(const std::string& origin, std::function<void()> during = {}) {
    crash_reporter::set_test_seams({origin, std::move(during)});
  }
  // Calls the hook body directly, without raising a real panic, and returns what it wrote to
  // stderr; an empty result means that no failure was printed.
  std::string report(const runtime::PanicInfo& info) {
    ::testing::internal::CaptureStderr();
    crash_reporter::crash_report_hook(info, previous);
    return ::testing::internal::GetCapturedStderr();
  }
};

TEST_F(HookFixture, WithConsentPostsOneEventThenCallsPrevious) {
  HttpRecorder server;
  point_at(server.origin());
  env.set("CORVANE_BETA_TELEMETRY", "1");
  EXPECT_EQ(report({"it broke", "src/x.cpp", 12, 5}), "");
  EXPECT_EQ(report({std::nullopt, "src/y.cpp", 1, 1}), "");
  EXPECT_EQ(previous_calls, (std::vector<std::string>{"it broke", "<none>"}));

  auto reqs = server.requests();
  // ASSERT, because the lines below index into the requests and must not run with fewer.
  ASSERT_EQ(reqs.size(), 2u);
  const auto& r = reqs[0];
  EXPECT_EQ(r.method, "POST");
  EXPECT_EQ(r.target, "/v1/anon-event");
  EXPECT_EQ(r.header("X-Tlm-Device"), "dev-1234");
  EXPECT_EQ(r.header("Content-Type"), "application/json");
  EXPECT_EQ(r.count_header("Content-Type"), 1);
  // ordered_json keeps the members as they came over the wire; the plain json type would sort them
  // and hide a wrong order.
  auto event = nlohmann::ordered_json::parse(r.body);
  std::vector<std::string> keys;
  for (auto& [k, v] : event.items()) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"app_version", "device_id", "event_type", "message",
                                            "occurred_at", "os", "severity", "stack"}));
  EXPECT_EQ(event["message"], "panicked at src/x.cpp:12:5:\nit broke");
  EXPECT_EQ(event["device_id"], "dev-1234");
  EXPECT_EQ(event["os"], CORVANE_TEST_OS);
  // A time in seconds by mistake would be about a thousand times too small and fail here.
  EXPECT_GT(event["occurred_at"].get<std::int64_t>(), 1700000000000);
  // The function name can be expected only where backtraces contain names.
  if (testing_support::backtraces_name_functions()) {
    EXPECT_NE(event["stack"].get<std::string>().find("crash_report_hook"), std::string::npos);
  }
  // Writing the parsed event again without indentation must give the same bytes, which shows that
  // the body had no extra spaces.
  EXPECT_EQ(r.body, event.dump());  // compact
  EXPECT_EQ(nlohmann::ordered_json::parse(reqs[1].body)["message"], "panicked at src/y.cpp:1:1");
}

TEST_F(HookFixture, WithoutConsentNothingIsSent) {
  HttpRecorder server;
  point_at(server.origin());
  env.set("CORVANE_BETA_TELEMETRY", "1");
  // The variable says yes and the file says no, so an empty request list shows that the file wins.
  write_file(dir / "config.json", R"({"privacy":{"crash_reporting_enabled":false}})");
  EXPECT_EQ(report({"m", "f", 1, 1}), "");
  EXPECT_TRUE(server.requests().empty());
  EXPECT_EQ(previous_calls.size(), 1u);
}

TEST_F(HookFixture, FailedPostsPrintOneLine) {
  env.set("CORVANE_BETA_TELEMETRY", "1");
  {
    HttpRecorder server(HttpRecorder::Mode::Answer, 500);
    point_at(server.origin());
    EXPECT_EQ(report({"m", "f", 1, 1}), "[crash_reporter] anon-event POST failed: HTTP status 500 for " +
                                            server.origin() + "/v1/anon-event\n");
    EXPECT_EQ(server.requests().size(), 1u);  // no retry
  }
  {
    // The highest status that still counts as accepted; failure starts at 400.
    HttpRecorder server(HttpRecorder::Mode::Answer, 399);
    point_at(server.origin());
    EXPECT_EQ(report({"m", "f", 1, 1}), "");
  }
  std::uint16_t closed_port;
  {
    // Takes a port and gives it up at the end of the block, so that nothing should be listening
    // there when the report is posted.
    HttpRecorder gone;
    closed_port = gone.port();
  }
  point_at("http://127.0.0.1:" + std::to_string(closed_port));
  std::string err = report({"m", "f", 1, 1});
  EXPECT_EQ(err.rfind("[crash_reporter] anon-event POST failed: ", 0), 0u) << err;
  // Leaves out the first letter so that both "Connect" and "connect" fit.
  EXPECT_NE(err.find("onnect"), std::string::npos) << err;
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1);
  EXPECT_EQ(previous_calls.size(), 3u);
}

TEST_F(HookFixture, IdentifierWithLineBreakIsNotSentAsHeader) {
  HttpRecorder server;
  point_at(server.origin());
  env.set("CORVANE_BETA_TELEMETRY", "1");
  // Trimming removes only the ends, so this text of 18 bytes passes as a stored identifier. The
  // header check in post_event is what stops it, before a request is made.
  write_file(dir / ".device_id", "dev\r\nX-Injected: 1");
  EXPECT_EQ(report({"m", "f", 1, 1}),
            "[crash_reporter] anon-event POST failed: device identifier is not a valid header "
            "value\n");
  EXPECT_TRUE(server.requests().empty());
  EXPECT_EQ(previous_calls.size(), 1u);
}

TEST_F(HookFixture, FailureInsideReportIsContainedAndGuardCleared) {
  HttpRecorder server;
  env.set("CORVANE_BETA_TELEMETRY", "1");
  // The callback throws after the identifier is read and before the post, so the exception leaves
  // send_report and is caught in the hook.
  point_at(server.origin(), [] { throw std::runtime_error("disk on fire"); });
  EXPECT_EQ(report({"first", "f", 1, 1}), "[crash_reporter] panic hook itself panicked\n");
  EXPECT_EQ(previous_calls, (std::vector<std::string>{"first"}));
  // The guard was cleared: the next panic is reported.
  point_at(server.origin());
  EXPECT_EQ(report({"second", "f", 1, 1}), "");
  // Only the second panic reached the server; the first never got as far as the post.
  EXPECT_EQ(server.requests().size(), 1u);
}

TEST_F(HookFixture, NestedPanicSkipsTheReport) {
  HttpRecorder server;
  env.set("CORVANE_BETA_TELEMETRY", "1");
  auto saved = runtime::take_hook();
  // This test needs the installed hook, because runtime::panic must enter it a second time from
  // inside the report.
  runtime::set_hook(crash_reporter::make_crash_report_hook(previous));
  point_at(server.origin(), [] { runtime::panic("nested"); });
  ::testing::internal::CaptureStderr();
  // The outer panic sets the flag and starts a report, whose callback panics. That nested panic
  // finds the flag set, goes straight to `previous` and then unwinds into the hook's catch, which
  // prints the line. Only then does `previous` get the outer panic, and the post is never reached.
  EXPECT_FALSE(runtime::run_guarded([] { runtime::panic("outer"); }));
  std::string err = ::testing::internal::GetCapturedStderr();
  // The installed hook refers to this fixture, so it has to be replaced before the fixture is
  // destroyed.
  runtime::set_hook(saved);
  EXPECT_EQ(err, "[crash_reporter] panic hook itself panicked\n");
  EXPECT_EQ(previous_calls, (std::vector<std::string>{"nested", "outer"}));
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(HookFixture, PanicOnAnotherThreadDuringReportGoesStraightOn) {
  HttpRecorder server;
  env.set("CORVANE_BETA_TELEMETRY", "1");
  point_at(server.origin(), [this] {
    // While this report is in progress, another thread panics.
    auto other = runtime::spawn_thread("other", [this] {
      crash_reporter::crash_report_hook({"second", "g", 2, 2}, previous);
    });
    // Joining inside the callback keeps the first report open until the other thread has been
    // through the hook, which makes the order "second", "first" certain.
    other.join();
  });
  EXPECT_EQ(report({"first", "f", 1, 1}), "");
  EXPECT_EQ(previous_calls, (std::vector<std::string>{"second", "first"}));
  auto reqs = server.requests();
  ASSERT_EQ(reqs.size(), 1u);
  // The one request belongs to the first panic; the second was passed on without a report.
  EXPECT_EQ(nlohmann::json::parse(reqs[0].body)["message"], "panicked at f:1:1:\nfirst");
}

}  // namespace
