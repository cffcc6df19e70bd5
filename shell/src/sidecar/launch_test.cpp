/*
 * Tests which backend the supervisor finds and how it starts it, on Windows and POSIX systems
 * alike. Lookups run directly on folder trees in a temporary directory; launches go through run()
 * with a fake backend whose options, variables and preferred port are set first. Results are read
 * from the app's events, the error lines and the record the fake backend writes of its arguments,
 * environment and working directory. Paths become text through utf8(), and the few differences
 * between systems are chosen by the preprocessor.
 */
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "build_config.h"
#include "sidecar/supervisor_test_fixture.h"

namespace sidecar_test {
namespace {

using sidecar::find_backend_folder;
using sidecar::find_packaged_backend;
using testing_support::write_file;

void touch(const fs::path& p) {
  fs::create_directories(p.parent_path());
  write_file(p, "");
}

TEST(BackendLookup, PackagedLookupOrder) {
  testing_support::TempDir t;
  // Only empty is created up front; the other three exist only while a case has files in them, so
  // folders that are missing are covered too.
  const fs::path res = t / "res", exe = t / "exe", bin = t / "bin", empty = t / "empty";
  fs::create_directories(empty);
  // One arrangement of files and the path that must be found, where nullopt stands for an unset
  // variable or for no result. A case with two files holds a winner and a loser, which pins their
  // relative order.
  struct Case {
    const char* name;
    std::vector<fs::path> files;
    std::optional<std::string> sidecar_bin;
    std::optional<fs::path> expected;
  } cases[] = {
      {"env file wins", {bin / "anything", res / "binaries/corvane-sidecar/corvane-sidecar"}, utf8(bin / "anything"),
       bin / "anything"},
      {"env folder with the exe name", {bin / "corvane-sidecar"}, utf8(bin), bin / "corvane-sidecar"},
      {"env folder: .exe before the bare name", {bin / "corvane-sidecar", bin / "corvane-sidecar.exe"}, utf8(bin),
       bin / "corvane-sidecar.exe"},
      {"env folder without either name falls through", {res / "binaries/corvane-sidecar/corvane-sidecar"},
       utf8(empty), res / "binaries/corvane-sidecar/corvane-sidecar"},
      {"missing env path is ignored", {exe / "binaries/corvane-sidecar/corvane-sidecar.exe"}, utf8(t / "nope"),
       exe / "binaries/corvane-sidecar/corvane-sidecar.exe"},
      {"resource folder before the executable's",
       {res / "binaries/corvane-sidecar/corvane-sidecar", exe / "binaries/corvane-sidecar/corvane-sidecar"},
       std::nullopt, res / "binaries/corvane-sidecar/corvane-sidecar"},
      {"binaries folder before the names beside the executable",
       {exe / "corvane-sidecar", exe / "binaries/corvane-sidecar/corvane-sidecar"}, std::nullopt,
       exe / "binaries/corvane-sidecar/corvane-sidecar"},
      {"bare name beside the executable first", {exe / "corvane-sidecar.exe", exe / "corvane-sidecar"}, std::nullopt,
       exe / "corvane-sidecar"},
      {"architecture name last", {exe / "corvane-sidecar-x86_64"}, std::nullopt, exe / "corvane-sidecar-x86_64"},
      {"nothing", {}, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    // A leftover file could outrank those of the next case, as res does for anything under exe.
    fs::remove_all(res);
    fs::remove_all(exe);
    fs::remove_all(bin);
    for (const auto& f : c.files) touch(f);
    testing_support::EnvGuard env;
    // The variable is unset explicitly when a case has no value, since one inherited from the
    // calling shell would outrank the folders.
    if (c.sidecar_bin) env.set("CORVANE_SIDECAR_BIN", *c.sidecar_bin);
    else env.unset("CORVANE_SIDECAR_BIN");
    EXPECT_EQ(find_packaged_backend(res, exe), c.expected) << c.name;
  }
  // A folder named like the executable is not a file.
  fs::create_directories(exe / "corvane-sidecar");
  EXPECT_EQ(find_packaged_backend(std::nullopt, exe), std::nullopt);
}

TEST(BackendLookup, DevelopmentFolderSearch) {
  testing_support::TempDir t;
  testing_support::EnvGuard env;
  env.unset("BACKEND_PATH");
  const fs::path deep = t / "a/b/c";
  fs::create_directories(deep);
  // A BACKEND without src/main_fastapi.py is passed over.
  fs::create_directories(t / "a/b/BACKEND/src");
  touch(t / "BACKEND/src/main_fastapi.py");
  // The search climbs from a/b/c: the BACKEND in a/b lacks the marker file, so the one at the root
  // of the temporary tree is the answer.
  EXPECT_EQ(find_backend_folder(deep, std::nullopt), t / "BACKEND");
  // The executable's folder is searched before the working directory.
  touch(t / "a/b/c/BACKEND/src/main_fastapi.py");
  EXPECT_EQ(find_backend_folder(t / "a", deep), t / "BACKEND");
  EXPECT_EQ(find_backend_folder(std::nullopt, deep), deep / "BACKEND");
  // BACKEND_PATH naming a folder is used as it is, without checking it.
  fs::create_directories(t / "custom");
  env.set("BACKEND_PATH", utf8(t / "custom"));
  EXPECT_EQ(find_backend_folder(deep, deep), t / "custom");
  env.set("BACKEND_PATH", utf8(t / "missing"));
  // The missing path is ignored, and the search now stops at deep itself, before it climbs to the
  // outer BACKEND.
  EXPECT_EQ(find_backend_folder(deep, std::nullopt), deep / "BACKEND");
}

TEST_F(SupervisorTest, SkipVariable) {
  struct Case {
    std::optional<std::string> value;
    bool skipped;
  } cases[] = {{"1", true}, {"false", true}, {"0", false}, {"", false}, {std::nullopt, false}};
  for (const auto& c : cases) {
    if (c.value) env_.set("SHELL_SKIP_SIDECAR", *c.value);
    else env_.unset("SHELL_SKIP_SIDECAR");
    app_ = std::make_shared<testing_support::FakeApp>();
    clear_lines();
    // Both outcomes emit backend-failed; the exit with code 3 gives a launch that was not skipped
    // a payload of its own.
    opts("exit_after_ms=0,exit_code=3,no_listen");
    run();
    const auto events = app_->events();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events[0].name, "backend-failed");
    if (c.skipped) {
      EXPECT_EQ(events[0].payload, "sidecar disabled by env");
      EXPECT_EQ(err_lines(), (std::vector<std::string>{"[sidecar] SHELL_SKIP_SIDECAR is set — skipping backend spawn",
                                                       "[sidecar] backend not started: sidecar disabled by env"}));
    } else {
      EXPECT_EQ(events[0].payload, "Backend exited with code 3 during startup");
    }
    sidecar::shutdown_backend();
  }
}

TEST_F(SupervisorTest, PreferredPortArgumentsEnvironmentAndWorkingDirectory) {
  const fs::path rec = data_ / "rec";
  opts("record=" + utf8(rec));
  run();
  // The child writes the record on its own time. The wait hands back the text it read, which r
  // refers to for the rest of the test.
  const auto recorded = wait_for_file(rec);
  ASSERT_TRUE(recorded);
  const std::string& r = *recorded;
  EXPECT_NE(r.find("arg=--port\narg=" + std::to_string(port_) + "\narg=--host\narg=127.0.0.1\n"), std::string::npos)
      << r;
  EXPECT_NE(r.find("cwd=" + utf8(fs::canonical(data_.path())) + "\n"), std::string::npos) << r;
  EXPECT_NE(r.find("env CORVANE_BETA_TELEMETRY=1\nenv CORVANE_APP_VERSION=0.1.101\nenv PYTHONUTF8=1\n"),
            std::string::npos);
  const auto err = err_lines();
  ASSERT_GE(err.size(), 2u);
  EXPECT_EQ(err[0], "[sidecar] launching bundled sidecar at " + utf8(fake_backend()));
  EXPECT_EQ(err[1], "[sidecar] bundled backend spawned on port " + std::to_string(port_));
  EXPECT_EQ(sidecar::recorded_backend_port(), port_);
}

TEST_F(SupervisorTest, DataFolderNamedOutsideAscii) {
  // The backend's working directory, the log and the key file it writes.
  const fs::path data = data_.path() / platform::path_from_utf8("d\xC3\xA9j\xC3\xA0 \xE6\x97\xA5\xE6\x9C\xAC");
  fs::create_directories(data);
  // The folder name holds multi-byte characters and a blank. It replaces the fixture's data folder
  // for this launch and has to be set before run().
  env_.set("CORVANE_DATA_DIR", utf8(data));
  const fs::path rec = data / "rec";
  opts("api_key=k,record=" + utf8(rec));
  run();
  ASSERT_EQ(event_names(), (std::vector<std::string>{"backend-ready"}));
  const auto recorded = wait_for_file(rec);
  ASSERT_TRUE(recorded);
  EXPECT_NE(recorded->find("cwd=" + utf8(fs::canonical(data)) + "\n"), std::string::npos) << *recorded;
  clear_lines();
  sidecar::shutdown_backend();
  // The HTTP 200 reply shows that the key was found in this folder: with no key on disk the
  // request is skipped, and a wrong one is answered with 401.
  EXPECT_TRUE(has_line("[sidecar] shutdown endpoint replied HTTP 200 — waiting for child exit"));
  wait_idle();
  // The session header starts the file, with its leading line break; the process id varies, so
  // only the text before it is compared.
  EXPECT_EQ(read_file(data / "logs" / "sidecar.log").rfind("\n===== sidecar session start (pid ", 0), 0u);
}

TEST_F(SupervisorTest, TakenPortFallsBackToAnEphemeralOne) {
  // Kept open to the end of the test, so the preferred port is occupied while run() chooses one.
  auto holder = platform::LoopbackListener::bind(port_);
  ASSERT_TRUE(holder);
  const fs::path rec = data_ / "rec";
  opts("record=" + utf8(rec) + ",no_listen,exit_after_ms=0");
  run();
  const auto recorded = wait_for_file(rec);
  ASSERT_TRUE(recorded);
  const auto err = err_lines();
  ASSERT_FALSE(err.empty());
  const std::string prefix = "[sidecar] port " + std::to_string(port_) + " in use, falling back to ephemeral port ";
  ASSERT_EQ(err[0].rfind(prefix, 0), 0u) << err[0];
  const std::string chosen = err[0].substr(prefix.size());
  EXPECT_NE(chosen, std::to_string(port_));
  EXPECT_NE(recorded->find("arg=--port\narg=" + chosen + "\n"), std::string::npos);
  EXPECT_EQ(std::to_string(sidecar::recorded_backend_port()), chosen);
}

// A first port of 0 is one the system picks, and no port is said to be in use.
void expect_a_port_the_system_picks(const std::vector<std::string>& err, const std::string& recorded) {
  // Needs a run() before it, which sets the recorded port. Zero is only a request to the system,
  // so the recorded value must be the real port and the same one the backend was given.
  const auto port = sidecar::recorded_backend_port();
  EXPECT_NE(port, 0);
  EXPECT_NE(recorded.find("arg=--port\narg=" + std::to_string(port) + "\n"), std::string::npos) << recorded;
  for (const auto& line : err) EXPECT_EQ(line.find(" in use"), std::string::npos) << line;
}

TEST_F(SupervisorTest, FirstPortZeroIsOneTheSystemPicks) {
  sidecar::testing::set_preferred_port(0);
  const fs::path rec = data_ / "rec";
  opts("record=" + utf8(rec) + ",no_listen,exit_after_ms=0");
  run();
  const auto recorded = wait_for_file(rec);
  ASSERT_TRUE(recorded);
  expect_a_port_the_system_picks(err_lines(), *recorded);
}

#if CORVANE_TEST_SEAMS
// Programs tested side by side each name theirs: 0 here.
TEST_F(SupervisorTest, TestBuildTakesTheFirstPortFromItsEnvironment) {
  env_.set("CORVANE_TEST_BACKEND_PORT", "0");
  const fs::path rec = data_ / "rec";
  opts("record=" + utf8(rec) + ",no_listen,exit_after_ms=0");
  run();
  const auto recorded = wait_for_file(rec);
  ASSERT_TRUE(recorded);
  // port_ is what a launch takes without the variable, so a different port shows that the variable
  // decided.
  EXPECT_NE(sidecar::recorded_backend_port(), port_);
  expect_a_port_the_system_picks(err_lines(), *recorded);
}
#endif

#ifndef _WIN32
// Another process takes the chosen port between the choice and the backend's
// own bind: its listener is not taken for the backend, which cannot listen and
// ends; the launch is made again on a port chosen anew. (Windows does not say
// here who holds a listener.)
TEST_F(SupervisorTest, APortTakenAfterTheChoiceIsChosenAgain) {
  // The backend reports its pid, then holds back its bind until go exists. That opens a gap in
  // which the port is chosen but not yet taken.
  const fs::path pid_file = data_ / "pid", go = data_ / "go";
  opts("pid_file=" + utf8(pid_file) + ",listen_when=" + utf8(go));
  // run() does not return until the wait for the backend has ended, so it needs a thread of its
  // own while the test acts in between.
  std::thread supervisor([this] { run(); });
  // The result is kept and checked only after the join: a failed ASSERT returns from the test, and
  // destroying a thread that is still joinable ends the whole program. The go file is written in
  // any event, or run() would sit out its budgets.
  const bool started = wait_for_pid(pid_file).has_value();
  auto stranger = platform::LoopbackListener::bind(port_);
  write_file(go, "");
  supervisor.join();
  ASSERT_TRUE(started);
  ASSERT_TRUE(stranger) << stranger.error();
  // go still exists at the second launch, so that backend binds without a pause. The first launch
  // leaves no event behind.
  EXPECT_EQ(event_names(), std::vector<std::string>{"backend-ready"});
  EXPECT_NE(sidecar::ready_backend_port(), port_);
  EXPECT_EQ(sidecar::ready_backend_port(), sidecar::recorded_backend_port());
  EXPECT_TRUE(has_line("[sidecar] port " + std::to_string(port_) +
                       " was taken by another process before the backend listened; choosing again"));
}
#endif

// What starting a file that is not a program, and a bare name found nowhere,
// fail with.
#ifdef _WIN32
const std::string kNotAProgram = platform::os_error_text(ERROR_BAD_EXE_FORMAT);
const std::string kNotFound = platform::os_error_text(ERROR_FILE_NOT_FOUND);
#else
// The missing execute bit stops the start before the content is looked at. Windows has no such
// bit, so there the content decides.
const std::string kNotAProgram = "Permission denied (os error 13)";
const std::string kNotFound = "No such file or directory (os error 2)";
#endif

TEST_F(SupervisorTest, PackagedFailureFallsBackToDevelopmentLaunch) {
  testing_support::TempDir t;
  write_file(t / "corvane-sidecar", "not a program");
#ifndef _WIN32
  ::chmod((t / "corvane-sidecar").c_str(), 0644);
#endif
  env_.set("CORVANE_SIDECAR_BIN", utf8(t / "corvane-sidecar"));
  const fs::path path_dir = t / "path";
  fs::create_directories(path_dir);
  env_.set("PATH", utf8(path_dir));

  // No BACKEND folder anywhere.
  run();
  EXPECT_EQ(err_lines(), (std::vector<std::string>{
                             "[sidecar] launching bundled sidecar at " + utf8(t / "corvane-sidecar"),
                             "[sidecar] bundled binary failed to spawn — " + kNotAProgram +
                                 "; falling back to system Python",
                             "[sidecar] backend not started: no bundled sidecar and could not locate BACKEND/ "
                             "directory"}));
  ASSERT_EQ(app_->events().size(), 1u);
  EXPECT_EQ(app_->events()[0].payload, "no bundled sidecar and could not locate BACKEND/ directory");

  // A BACKEND folder, but no interpreter on PATH: the last error names python.
  touch(t / "cwd/BACKEND/src/main_fastapi.py");
  sidecar::testing::set_launch_folders(std::nullopt, t / "cwd");
  clear_lines();
  app_ = std::make_shared<testing_support::FakeApp>();
  run();
  const std::string error = "`python` failed: " + kNotFound;
  auto err = err_lines();
  // CORVANE_SIDECAR_BIN still names the unusable file, so the first two lines are the packaged
  // failure again and the development attempt adds the other three.
  ASSERT_EQ(err.size(), 5u);
  EXPECT_EQ(err[2], "[sidecar] dev mode — using BACKEND at " + utf8(t / "cwd" / "BACKEND"));
  EXPECT_EQ(err[3], "[sidecar] could not spawn backend — " + error);
  EXPECT_EQ(err[4], "[sidecar] backend not started: " + error);
  EXPECT_EQ(app_->events()[0].payload, error);

  // Only "python" on PATH: it is started in the BACKEND folder with uvicorn's arguments.
#ifdef _WIN32
  fs::copy_file(fake_backend(), path_dir / "python.exe");
#else
  // A link suffices here. Creating one on Windows usually needs a special right, and a copy does
  // not.
  fs::create_symlink(fake_backend(), path_dir / "python");
#endif
  const fs::path rec = data_ / "rec";
  opts("record=" + utf8(rec));
  clear_lines();
  app_ = std::make_shared<testing_support::FakeApp>();
  run();
  err = err_lines();
  ASSERT_GE(err.size(), 4u);
  EXPECT_EQ(err[3], "[sidecar] backend spawned via `python` on port " + std::to_string(port_));
  const auto recorded = wait_for_file(rec);
  ASSERT_TRUE(recorded);
  const std::string& r = *recorded;
  EXPECT_NE(r.find("arg=python\narg=-m\narg=uvicorn\narg=src.main_fastapi:app\narg=--port\narg=" +
                   std::to_string(port_) + "\narg=--host\narg=127.0.0.1\n"),
            std::string::npos)
      << r;
  EXPECT_NE(r.find("cwd=" + utf8(fs::canonical(t / "cwd" / "BACKEND")) + "\n"), std::string::npos) << r;
  EXPECT_EQ(event_names(), (std::vector<std::string>{"backend-ready"}));
}

TEST_F(SupervisorTest, SecondStartReplacesTheSlotAndTheRecordedPort) {
  opts("no_listen");
  sidecar::testing::Timings t = sidecar::testing::timings();
  // Both version budgets are cleared because the first run may count as a new version and the
  // second as a known one.
  t.new_version_budget = t.known_version_budget = t.extended_budget = 0s;
  sidecar::testing::set_timings(t);
  run();
  const std::uint16_t first = sidecar::recorded_backend_port();
  auto holder = platform::LoopbackListener::bind(port_);  // the second start must take another port
  run();
  const std::uint16_t second = sidecar::recorded_backend_port();
  EXPECT_EQ(first, port_);
  // The recorded port follows the latest launch even though that backend never became ready.
  EXPECT_NE(second, first);
  // Both never listened; the second is the one the slot holds.
  EXPECT_EQ(event_names(), (std::vector<std::string>{"backend-starting", "backend-failed", "backend-starting",
                                                     "backend-failed"}));
  auto st = sidecar::backend_try_wait();
  ASSERT_TRUE(st);
  EXPECT_EQ(st->kind, sidecar::BackendStatus::Kind::Running);
}

}  // namespace
}  // namespace sidecar_test
