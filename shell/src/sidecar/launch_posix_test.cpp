/*
 * Tests which backend the supervisor finds and how it starts it, on POSIX systems. The
 * BackendLookup tests call the two lookup functions directly on folder trees built in a temporary
 * directory. The SupervisorTest tests set options for a fake backend, call run() and then compare
 * the app's events, the error lines and the file in which the fake backend records its arguments,
 * environment and working directory. Options, variables and launch folders steer the launch, so
 * they are set before run().
 */
#include <sys/stat.h>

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
  const fs::path res = t / "res", exe = t / "exe", bin = t / "bin", empty = t / "empty";
  fs::create_directories(empty);
  // One arrangement of files and the candidate that must win. Without a sidecar_bin the variable
  // is unset, and without an expected path the lookup must find nothing. A case with two files
  // holds a winner and a loser, which pins their relative order.
  struct Case {
    const char* name;
    std::vector<fs::path> files;
    std::optional<std::string> sidecar_bin;
    std::optional<fs::path> expected;
  } cases[] = {
      {"env file wins", {bin / "anything", res / "binaries/corvane-sidecar/corvane-sidecar"}, (bin / "anything").string(),
       bin / "anything"},
      {"env folder with the exe name", {bin / "corvane-sidecar"}, bin.string(), bin / "corvane-sidecar"},
      {"env folder: .exe before the bare name", {bin / "corvane-sidecar", bin / "corvane-sidecar.exe"}, bin.string(),
       bin / "corvane-sidecar.exe"},
      {"env folder without either name falls through", {res / "binaries/corvane-sidecar/corvane-sidecar"},
       empty.string(), res / "binaries/corvane-sidecar/corvane-sidecar"},
      {"missing env path is ignored", {exe / "binaries/corvane-sidecar/corvane-sidecar.exe"}, (t / "nope").string(),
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
    // Files of the case before could outrank later ones: the res file of the resource folder case
    // would win the next case, which expects the binaries folder under exe. Removing a folder that
    // is not there is no error.
    fs::remove_all(res);
    fs::remove_all(exe);
    fs::remove_all(bin);
    for (const auto& f : c.files) touch(f);
    testing_support::EnvGuard env;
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
  EXPECT_EQ(find_backend_folder(deep, std::nullopt), t / "BACKEND");
  // The executable's folder is searched before the working directory.
  touch(t / "a/b/c/BACKEND/src/main_fastapi.py");
  // Both folders would lead to a result: climbing from a reaches the outer BACKEND, while the
  // working directory holds one itself. The whole climb from the first argument takes precedence
  // over the second, so nearness does not decide between them.
  EXPECT_EQ(find_backend_folder(t / "a", deep), t / "BACKEND");
  EXPECT_EQ(find_backend_folder(std::nullopt, deep), deep / "BACKEND");
  // BACKEND_PATH naming a folder is used as it is, without checking it.
  fs::create_directories(t / "custom");
  env.set("BACKEND_PATH", (t / "custom").string());
  EXPECT_EQ(find_backend_folder(deep, deep), t / "custom");
  env.set("BACKEND_PATH", (t / "missing").string());
  // A path that does not exist is ignored and the search runs as if the variable were unset. It
  // now stops at deep, where the nearer BACKEND hides the outer one.
  EXPECT_EQ(find_backend_folder(deep, std::nullopt), deep / "BACKEND");
}

TEST_F(SupervisorTest, SkipVariable) {
  // In this table an unset, empty or 0 value lets the launch go on; false is a non-empty text and
  // therefore skips it.
  struct Case {
    std::optional<std::string> value;
    bool skipped;
  } cases[] = {{"1", true}, {"false", true}, {"0", false}, {"", false}, {std::nullopt, false}};
  for (const auto& c : cases) {
    if (c.value) env_.set("SHELL_SKIP_SIDECAR", *c.value);
    else env_.unset("SHELL_SKIP_SIDECAR");
    app_ = std::make_shared<testing_support::FakeApp>();
    clear_lines();
    // Both outcomes emit backend-failed, so the payload has to tell them apart. The fake backend
    // ends at once with code 3, which gives a launch that was not skipped its own message without
    // waiting for a listener.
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
  opts("record=" + rec.string());
  run();
  ASSERT_TRUE(wait_for_file(rec));
  const std::string r = slurp(rec);
  // The line break after the port matters: without it, port 4321 would also match a record that
  // says 43210.
  EXPECT_NE(r.find("arg=--port\narg=" + std::to_string(port_) + "\narg=--host\narg=127.0.0.1\n"), std::string::npos)
      << r;
  EXPECT_NE(r.find("cwd=" + fs::canonical(data_.path()).string() + "\n"), std::string::npos) << r;
  EXPECT_NE(r.find("env CORVANE_BETA_TELEMETRY=1\nenv CORVANE_APP_VERSION=0.1.101\nenv PYTHONUTF8=1\n"),
            std::string::npos);
  const auto err = err_lines();
  ASSERT_GE(err.size(), 2u);
  EXPECT_EQ(err[0], "[sidecar] launching bundled sidecar at " + fake_backend().string());
  EXPECT_EQ(err[1], "[sidecar] bundled backend spawned on port " + std::to_string(port_));
  EXPECT_EQ(sidecar::recorded_backend_port(), port_);
}

TEST_F(SupervisorTest, TakenPortFallsBackToAnEphemeralOne) {
  auto holder = platform::LoopbackListener::bind(port_);
  ASSERT_TRUE(holder);
  const fs::path rec = data_ / "rec";
  opts("record=" + rec.string() + ",no_listen,exit_after_ms=0");
  run();
  ASSERT_TRUE(wait_for_file(rec));
  const auto err = err_lines();
  ASSERT_FALSE(err.empty());
  const std::string prefix = "[sidecar] port " + std::to_string(port_) + " in use, falling back to ephemeral port ";
  // rfind with position 0 tests for a prefix. The rest of the line is the port, which is not known
  // beforehand; it is then compared with the backend's argument and the recorded port.
  ASSERT_EQ(err[0].rfind(prefix, 0), 0u) << err[0];
  const std::string chosen = err[0].substr(prefix.size());
  EXPECT_NE(chosen, std::to_string(port_));
  EXPECT_NE(slurp(rec).find("arg=--port\narg=" + chosen + "\n"), std::string::npos);
  EXPECT_EQ(std::to_string(sidecar::recorded_backend_port()), chosen);
}

TEST_F(SupervisorTest, PackagedFailureFallsBackToDevelopmentLaunch) {
  testing_support::TempDir t;
  // The file exists, so the lookup selects it, but mode 0644 has no execute bit and starting it
  // fails with error 13.
  write_file(t / "corvane-sidecar", "not a program");
  ::chmod((t / "corvane-sidecar").c_str(), 0644);
  env_.set("CORVANE_SIDECAR_BIN", (t / "corvane-sidecar").string());
  const fs::path path_dir = t / "path";
  fs::create_directories(path_dir);
  // An empty folder as the whole PATH keeps an interpreter installed on the machine from being
  // found.
  env_.set("PATH", path_dir.string());

  // No BACKEND folder anywhere.
  run();
  EXPECT_EQ(err_lines(), (std::vector<std::string>{
                             "[sidecar] launching bundled sidecar at " + (t / "corvane-sidecar").string(),
                             "[sidecar] bundled binary failed to spawn — Permission denied (os error 13); falling "
                             "back to system Python",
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
  const std::string error = "`python` failed: No such file or directory (os error 2)";
  auto err = err_lines();
  ASSERT_EQ(err.size(), 5u);
  EXPECT_EQ(err[2], "[sidecar] dev mode — using BACKEND at " + (t / "cwd/BACKEND").string());
  EXPECT_EQ(err[3], "[sidecar] could not spawn backend — " + error);
  EXPECT_EQ(err[4], "[sidecar] backend not started: " + error);
  EXPECT_EQ(app_->events()[0].payload, error);

  // Only "python" on PATH: it is started in the BACKEND folder with uvicorn's arguments.
  fs::create_symlink(fake_backend(), path_dir / "python");
  const fs::path rec = data_ / "rec";
  opts("record=" + rec.string());
  clear_lines();
  app_ = std::make_shared<testing_support::FakeApp>();
  run();
  err = err_lines();
  ASSERT_GE(err.size(), 4u);
  EXPECT_EQ(err[3], "[sidecar] backend spawned via `python` on port " + std::to_string(port_));
  ASSERT_TRUE(wait_for_file(rec));
  const std::string r = slurp(rec);
  // The record includes the name the program was started under, so arg=python shows which
  // interpreter name was used although the file is the fake backend.
  EXPECT_NE(r.find("arg=python\narg=-m\narg=uvicorn\narg=src.main_fastapi:app\narg=--port\narg=" +
                   std::to_string(port_) + "\narg=--host\narg=127.0.0.1\n"),
            std::string::npos)
      << r;
  // uvicorn imports src.main_fastapi relative to its working directory, so a start from elsewhere
  // would not find the module.
  EXPECT_NE(r.find("cwd=" + fs::canonical(t / "cwd/BACKEND").string() + "\n"), std::string::npos);
  EXPECT_EQ(event_names(), (std::vector<std::string>{"backend-ready"}));
}

TEST_F(SupervisorTest, SecondStartReplacesTheSlotAndTheRecordedPort) {
  opts("no_listen");
  sidecar::testing::Timings t = sidecar::testing::timings();
  // With no time in any of the three budgets the waits end at once, whichever version budget
  // applies, and the backend that never listens is reported as failed without delay. The other
  // timings keep their current values.
  t.new_version_budget = t.known_version_budget = t.extended_budget = 0s;
  sidecar::testing::set_timings(t);
  run();
  const std::uint16_t first = sidecar::recorded_backend_port();
  auto holder = platform::LoopbackListener::bind(port_);  // the second start must take another port
  run();
  const std::uint16_t second = sidecar::recorded_backend_port();
  EXPECT_EQ(first, port_);
  EXPECT_NE(second, first);
  // Both never listened; the second is the one the slot holds.
  EXPECT_EQ(event_names(), (std::vector<std::string>{"backend-starting", "backend-failed", "backend-starting",
                                                     "backend-failed"}));
  auto st = sidecar::backend_try_wait();
  ASSERT_TRUE(st);
  // A failed wait does not end the process: the status is still Running after backend-failed.
  EXPECT_EQ(st->kind, sidecar::BackendStatus::Kind::Running);
}

}  // namespace
}  // namespace sidecar_test
