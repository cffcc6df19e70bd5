/*
 * Sends commands by name and checks the answer on the responder, the services called with their
 * order, and the events emitted. The fixture tests go through dispatch_command_with and a table of
 * fake services, whose lambdas log into one shared `calls` list, so order across services is
 * compared as a plain vector. A responder keeps its answer, so a test that checks a further answer
 * puts in a fresh one first. The last test calls dispatch_command instead and steers the real
 * services to a temporary directory through environment variables.
 */
#include "main/commands.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "main/exit.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "support/testing.h"

#ifdef _WIN32
#include "windows/junction.h"
#endif

namespace fs = std::filesystem;
using desktop::Json;
using testing_support::EnvGuard;
using testing_support::FakeApp;
using testing_support::RecordingResponder;
using testing_support::TempDir;
using testing_support::write_file;

namespace shell {
namespace {

// Services that record what the commands asked for and touch nothing real.
struct CommandsFixture : ::testing::Test {
  std::shared_ptr<FakeApp> app = std::make_shared<FakeApp>();
  std::shared_ptr<RecordingResponder> responder = std::make_shared<RecordingResponder>();
  std::vector<std::string> calls;
  // Returned by both directory services; left empty, it plays a machine where no data directory
  // can be found.
  std::optional<fs::path> base;
  std::vector<fs::path> opened;
  // When set, the file manager fake still logs the call and the folder, then fails with this text.
  std::optional<std::string> open_error;
  std::optional<std::string> spawn_error;
  std::vector<std::pair<fs::path, std::vector<std::string>>> spawned;
  // One entry per supervisor start: the resource directory the command passed on, or none.
  std::vector<std::optional<fs::path>> supervisor_dirs;
  // Empty until end_process is called, which keeps "did not end" apart from "ended with code 0".
  std::optional<int> ended_with;
  CommandServices services;

  // The lambdas capture `this` and read the members when they are called. A test can therefore set
  // `base`, `open_error` or `spawn_error`, or swap `app`, after SetUp has run.
  void SetUp() override {
    services.shutdown_backend = [this] { calls.push_back("shutdown_backend"); };
    services.spawn_backend_supervisor = [this](desktop::AppPtr a, std::optional<fs::path> dir) {
      EXPECT_EQ(a.get(), app.get());
      calls.push_back("spawn_backend_supervisor");
      supervisor_dirs.push_back(dir);
    };
    services.ready_backend_port = [] { return std::uint16_t{8123}; };
    services.device_id = [] { return std::string("0b5c7f7e-3c1d-4a9e-9d1b-1f2e3d4c5b6a"); };
    services.base_data_dir = [this] { return base; };
    services.resolve_data_dir = [this] { return base; };
    services.backend_diagnostics = [] {
      sidecar::BackendDiagnostics d;
      d.log_status = "missing";
      d.app_version = "0.1.101";
      d.os = "linux x86_64";
      return d;
    };
    services.open_in_file_manager = [this](const fs::path& folder) -> platform::Result<bool> {
      calls.push_back("open_in_file_manager");
      opened.push_back(folder);
      if (open_error) return platform::Result<bool>::failure(*open_error);
      return true;
    };
    services.spawn_detached = [this](const fs::path& program,
                                     const std::vector<std::string>& args) -> platform::Result<bool> {
      calls.push_back("spawn_detached");
      spawned.emplace_back(program, args);
      if (spawn_error) return platform::Result<bool>::failure(*spawn_error);
      return true;
    };
    services.exit_application = [this](const desktop::AppPtr&) { calls.push_back("exit_application"); };
    // Unlike the real service this one returns, so whatever the command does after it still runs
    // in the test and would show up in `calls`.
    services.end_process = [this](int code) {
      calls.push_back("end_process");
      ended_with = code;
    };
  }

  // The return value says only whether the name is known. Success or failure of the command is
  // read from whichever `responder` is current at the time of the call.
  bool dispatch(const std::string& name, Json args = Json::object()) {
    desktop::Invocation inv;
    inv.window_label = "main";
    inv.command = name;
    inv.args = std::move(args);
    return dispatch_command_with(services, app, inv, responder);
  }
};

// Several names differ from a known one only in letter case or in white space at an end, so
// trimming or case folding in the lookup would fail here. Valid `path` and `confirmed` arguments
// go along, so a command matched by mistake would not be stopped by its argument check.
TEST_F(CommandsFixture, NamesMatchExactly) {
  for (const char* name : {"Open_folder", "open_folder ", " get_api_key", "GET_BACKEND_PORT",
                           "exit_app\n", "exit", "", "plugin:opener|open_url", "restart_app\t"}) {
    EXPECT_FALSE(dispatch(name, Json{{"path", "/"}, {"confirmed", true}})) << name;
  }
  EXPECT_FALSE(responder->settled());
  EXPECT_TRUE(calls.empty());
  EXPECT_TRUE(app->events().empty());
}

// Arguments are neither converted nor guessed. `Path` does not count as `path`, an array has no
// keys and so lacks the key, a null is a wrong type and not a missing key, and neither "true" nor
// 1 passes for a boolean.
TEST_F(CommandsFixture, MissingOrIllTypedArgumentsAreRejectedBeforeRunning) {
  struct Case {
    const char* command;
    Json args;
    const char* reason;
  };
  const std::vector<Case> cases = {
      {"open_folder", Json::object(), "invalid args `path` for command `open_folder`: missing required key `path`"},
      {"open_folder", Json{{"path", 5}}, "invalid args `path` for command `open_folder`: expected a string, got number"},
      {"open_folder", Json{{"path", nullptr}}, "invalid args `path` for command `open_folder`: expected a string, got null"},
      {"open_folder", Json{{"Path", "/"}}, "invalid args `path` for command `open_folder`: missing required key `path`"},
      {"open_folder", Json::array({"/"}), "invalid args `path` for command `open_folder`: missing required key `path`"},
      {"purge_local_data", Json::object(), "invalid args `confirmed` for command `purge_local_data`: missing required key `confirmed`"},
      {"purge_local_data", Json{{"confirmed", "true"}}, "invalid args `confirmed` for command `purge_local_data`: expected a boolean, got string"},
      {"purge_local_data", Json{{"confirmed", 1}}, "invalid args `confirmed` for command `purge_local_data`: expected a boolean, got number"},
  };
  for (const auto& c : cases) {
    responder = std::make_shared<RecordingResponder>();
    EXPECT_TRUE(dispatch(c.command, c.args)) << c.command << " " << c.args.dump();
    EXPECT_EQ(responder->rejected, Json(c.reason)) << c.args.dump();
    // Settled once: a rejected argument must not be followed by a second answer from the command
    // body.
    EXPECT_EQ(responder->settle_count, 1);
  }
  // `calls` is not cleared between the cases, so this one check covers all of them; a purge with a
  // bad `confirmed` has not even stopped the backend.
  EXPECT_TRUE(calls.empty());
  EXPECT_TRUE(app->events().empty());
}

TEST_F(CommandsFixture, OpenFolder) {
  TempDir dir;
  fs::create_directories(dir / "real" / "logs");
#ifdef _WIN32
  // A junction stands in for the symbolic link, because Windows does not let ordinary accounts
  // create symbolic links by default.
  win_test::ScopedJunction link(dir / "link", *platform::canonical_path(dir / "real"));
#else
  fs::create_directory_symlink(dir / "real", dir / "link");
#endif
  write_file(dir / "real" / "file.txt", "x");
  // The temporary directory may itself lie behind a link, so expected paths are built from the
  // canonical form and not from `dir`.
  const fs::path real = *platform::canonical_path(dir / "real");

  // Links are followed; the canonical folder is what gets opened.
  ASSERT_TRUE(dispatch("open_folder", Json{{"path", (dir / "link" / "logs" / "..").string()}}));
  EXPECT_EQ(responder->resolved, Json(nullptr));
  EXPECT_EQ(opened, std::vector<fs::path>{real});

  responder = std::make_shared<RecordingResponder>();
  dispatch("open_folder", Json{{"path", (dir / "link" / "file.txt").string()}});
  // This path could be resolved, so the message names the canonical file under `real`, not the
  // `link` path that was sent.
  EXPECT_EQ(responder->rejected, Json("not a directory: " + platform::path_to_utf8(real / "file.txt")));

  responder = std::make_shared<RecordingResponder>();
  // Windows folds `nope/..` away before it looks, so there the missing entry is `x`; elsewhere the
  // lookup already stops at `nope`. Both end in a plain "not found" error, and since nothing was
  // resolved the message echoes the path as it was sent.
  const std::string missing = (dir / "link" / "nope" / ".." / "x").string();
  dispatch("open_folder", Json{{"path", missing}});
  ASSERT_TRUE(responder->rejected);
  const std::string missing_text = platform::os_error_text(
#ifdef _WIN32
      ERROR_FILE_NOT_FOUND
#else
      ENOENT
#endif
  );
  EXPECT_EQ(responder->rejected, Json("invalid path " + missing + ": " + missing_text));

  responder = std::make_shared<RecordingResponder>();
  dispatch("open_folder", Json{{"path", ""}});
  // The echoed path is empty, which leaves a space before the colon. Only the prefix is compared,
  // as the reason after it comes from the system.
  EXPECT_EQ(responder->rejected->get<std::string>().rfind("invalid path : ", 0), 0u);

  // A NUL would cut the path short on its way to the system.
  responder = std::make_shared<RecordingResponder>();
  // The explicit length 5 counts the NUL and the four characters of `/etc`; without it the literal
  // would end at once. The part before the NUL is an existing folder, so a path cut there would
  // open instead of being rejected.
  const std::string with_nul = real.string() + std::string("\0/etc", 5);
  dispatch("open_folder", Json{{"path", with_nul}});
  EXPECT_EQ(responder->rejected, Json("invalid path " + with_nul + ": contains a NUL character"));

  // An echoed path is cut to a readable length.
  responder = std::make_shared<RecordingResponder>();
  const std::string huge = (dir / std::string(100000, 'a')).string();
  dispatch("open_folder", Json{{"path", huge}});
  ASSERT_TRUE(responder->rejected);
  const std::string cut = responder->rejected->get<std::string>();
  // The cut falls after 200 bytes of the path, and an ellipsis marks it.
  EXPECT_EQ(cut.rfind("invalid path " + huge.substr(0, 200) + "\u2026: ", 0), 0u) << cut.substr(0, 300);
  // The prefix takes 13 bytes, the path 200, the ellipsis 3 and the colon with its space 2, 218
  // together, which leaves room for a system reason of up to 181 bytes.
  EXPECT_LT(cut.size(), 400u);

  responder = std::make_shared<RecordingResponder>();
  // The folder is valid here and the failure comes from the file manager, whose text must reach
  // the caller without any prefix.
  open_error = "No such file or directory (os error 2)";
  dispatch("open_folder", Json{{"path", real.string()}});
  EXPECT_EQ(responder->rejected, Json(*open_error));
  EXPECT_EQ(opened.size(), 2u);  // only the two existing folders reached the file manager
}

TEST_F(CommandsFixture, GetApiKey) {
  TempDir dir;
  const std::string file = (dir / ".api_key").string();
  struct Case {
    const char* name;
    std::optional<std::string> content;  // none: no file
    Json resolved;
    std::string rejected_prefix;  // the whole text unless it ends in ": "
  };
  // A missing file and a file without a text `api_key` both resolve to null, while a file that
  // cannot be read as JSON is rejected. Bytes that are not UTF-8 count as a `read` failure, before
  // any parsing. Positions are counted from 1: the unterminated key has 22 characters, so the
  // parser stops at column 23, just past the end; the bare key begins after two spaces, the nine
  // characters of the quoted name, a colon and a space, at column 14.
  const std::vector<Case> cases = {
      {"absent", std::nullopt, nullptr, ""},
      {"key", R"({"api_key":"k-123","other":1})", "k-123", ""},
      {"key_used_as_stored", R"({"api_key":"  spaced\tkey "})", "  spaced\tkey ", ""},
      {"key_is_number", R"({"api_key":42})", nullptr, ""},
      {"no_member", R"({"key":"x"})", nullptr, ""},
      {"not_an_object", R"(["k"])", nullptr, ""},
      {"not_json", "api_key=abc", nullptr, "parse " + file + ": "},
      {"empty_file", "", nullptr, "parse " + file + ": "},
      {"not_json_beginning_with_a_multibyte_character", "\u00e9t\u00e9", nullptr, "parse " + file + ": "},
      {"not_utf8", "{\"api_key\":\"\xFF\"}", nullptr, "read " + file + ": "},
      {"unterminated_key", R"({"api_key":"s3cr3t-k3y)", nullptr, "parse " + file + ": not valid JSON at line 1, column 23"},
      {"bare_key", "{\n  \"api_key\": s3cr3t-k3y}", nullptr, "parse " + file + ": not valid JSON at line 2, column 14"},
  };
  base = dir.path();
  for (const auto& c : cases) {
    // Without this the "absent" kind of case would depend on what the case before it left behind.
    fs::remove(dir / ".api_key");
    if (c.content) write_file(dir / ".api_key", *c.content);
    responder = std::make_shared<RecordingResponder>();
    ASSERT_TRUE(dispatch("get_api_key"));
    // An empty prefix marks a case that must resolve; for the others the `resolved` member is not
    // looked at.
    if (c.rejected_prefix.empty()) {
      EXPECT_EQ(responder->resolved, c.resolved) << c.name;
    } else {
      ASSERT_TRUE(responder->rejected) << c.name;
      const std::string text = responder->rejected->get<std::string>();
      EXPECT_EQ(text.rfind(c.rejected_prefix, 0), 0u) << c.name << ": " << text;
      if (c.rejected_prefix.ends_with(": ")) EXPECT_GT(text.size(), c.rejected_prefix.size()) << c.name;
      else EXPECT_EQ(text, c.rejected_prefix) << c.name;
      // Dumping throws on text that is not valid UTF-8. A message that quoted a single byte of a
      // multibyte character from the file would fail here, and could not be sent to the interface.
      EXPECT_NO_THROW((void)responder->rejected->dump()) << c.name;
      // Where the parser stopped, never what the file holds.
      EXPECT_EQ(text.find("s3cr3t"), std::string::npos) << c.name << ": " << text;
    }
  }

  fs::remove(dir / ".api_key");
  fs::create_directory(dir / ".api_key");
  responder = std::make_shared<RecordingResponder>();
  dispatch("get_api_key");
  ASSERT_TRUE(responder->rejected);
  // Reading a folder: EISDIR here, access denied on Windows.
  const std::string folder_text = platform::os_error_text(
#ifdef _WIN32
      ERROR_ACCESS_DENIED
#else
      EISDIR
#endif
  );
  EXPECT_EQ(responder->rejected, Json("read " + file + ": " + folder_text));

  // Having no directory at all is a failure with its own text, unlike a directory that merely
  // lacks the file.
  base.reset();
  responder = std::make_shared<RecordingResponder>();
  dispatch("get_api_key");
  EXPECT_EQ(responder->rejected, Json("could not resolve data directory"));
}

TEST_F(CommandsFixture, SimpleValues) {
  // The extra key shows that arguments a command does not use are ignored, not rejected.
  ASSERT_TRUE(dispatch("get_backend_port", Json{{"ignored", true}}));
  EXPECT_EQ(responder->resolved, Json(8123));

  responder = std::make_shared<RecordingResponder>();
  ASSERT_TRUE(dispatch("get_device_id"));
  EXPECT_EQ(responder->resolved, Json("0b5c7f7e-3c1d-4a9e-9d1b-1f2e3d4c5b6a"));

  responder = std::make_shared<RecordingResponder>();
  ASSERT_TRUE(dispatch("get_backend_failure_diagnostics"));
  // Comparing the dumped text also pins the order of the members, and shows that unset paths
  // appear as null while an empty log tail stays an empty string.
  EXPECT_EQ(responder->resolved->dump(),
            R"({"log_status":"missing","log_tail":"","log_path":null,"log_dir":null,)"
            R"("data_dir":null,"app_version":"0.1.101","os":"linux x86_64"})");
}

TEST_F(CommandsFixture, RetryStartsOneSupervisorPerCallAndAnswersAtOnce) {
  app->resource_dir_ = fs::path("/opt/corvane");
  // Kept because `responder` is replaced before the second call, and each call must answer its
  // own.
  auto first = responder;
  ASSERT_TRUE(dispatch("retry_backend_spawn"));
  responder = std::make_shared<RecordingResponder>();
  ASSERT_TRUE(dispatch("retry_backend_spawn"));
  EXPECT_EQ(first->resolved, Json(nullptr));
  EXPECT_EQ(responder->resolved, Json(nullptr));
  // Two calls in a row both reach the service; the command itself does not hold back or merge a
  // repeated retry.
  EXPECT_EQ(calls, (std::vector<std::string>{"spawn_backend_supervisor", "spawn_backend_supervisor"}));
  EXPECT_EQ(supervisor_dirs, (std::vector<std::optional<fs::path>>{fs::path("/opt/corvane"),
                                                                    fs::path("/opt/corvane")}));
}

TEST_F(CommandsFixture, ExitAppStopsTheBackendThenExits) {
  ASSERT_TRUE(dispatch("exit_app"));
  // The backend goes first, since a real exit request may end the process and leave no later
  // chance to stop it.
  EXPECT_EQ(calls, (std::vector<std::string>{"shutdown_backend", "exit_application"}));
  EXPECT_EQ(responder->resolved, Json(nullptr));
  EXPECT_TRUE(app->events().empty());  // no app-quitting

  // With the real exit request the loop is asked to end with code 0.
  services.exit_application = [](const desktop::AppPtr& a) { exit_application(a); };
  // `calls` and the responder still hold the first run, so this second run is judged by the exit
  // code alone.
  dispatch("exit_app");
  EXPECT_EQ(app->exit_code, 0);
}

TEST_F(CommandsFixture, RestartAppRelaunchesAsANewPrimaryInstance) {
  EnvGuard env;
  // The command sets this variable in its own process, and spawn_detached is given only a program
  // and arguments. It has to start out unset, or the check for "1" below would prove nothing.
  env.unset("CORVANE_SHOW_WINDOW");

  ASSERT_TRUE(dispatch("restart_app"));

  // The restart ends with end_process and not with exit_application, so no exit request goes to
  // the event loop.
  EXPECT_EQ(calls, (std::vector<std::string>{"shutdown_backend", "spawn_detached", "end_process"}));
  EXPECT_EQ(platform::env_utf8("CORVANE_SHOW_WINDOW"), "1");
  // The lock has to be free for the new copy to become the primary instance.
  EXPECT_TRUE(app->released_single_instance);
  ASSERT_EQ(spawned.size(), 1u);
  // The program file by name (a copy replaced by an update starts the new one).
  EXPECT_EQ(spawned[0].first, platform::current_exe());
  // GoogleTest stores the command line before it removes its own flags, so this is what the
  // process was really started with. The first entry is the program name and is left out of the
  // comparison.
  const std::vector<std::string> argv = ::testing::internal::GetArgvs();
  const std::vector<std::string> own_args(argv.begin() + 1, argv.end());
  EXPECT_EQ(spawned[0].second, own_args);
  EXPECT_EQ(ended_with, 0);
  // The process is about to end, so a successful restart sends no answer; only a failed one does.
  EXPECT_FALSE(responder->settled());
  EXPECT_TRUE(app->events().empty());
}

// The lock is given up before the start is tried, so a failed start has to undo two steps: take
// the lock back and start the backend again. The second case shows that the backend returns even
// when the lock does not, and that the answer then carries both reasons, joined by a semicolon.
TEST_F(CommandsFixture, RestartAppThatCannotStartTheNewCopyRestoresLockAndBackend) {
  EnvGuard env;
  env.unset("CORVANE_SHOW_WINDOW");
  spawn_error = "Permission denied (os error 13)";
  struct Case {
    bool lock_comes_back;
    std::string reason;
  } cases[] = {
      {true, *spawn_error},
      {false, *spawn_error + "; the single-instance lock could not be taken back"},
  };
  for (const auto& c : cases) {
    // A new app per case, because the fake keeps its lock state and its count of reclaims.
    app = std::make_shared<FakeApp>();
    app->resource_dir_ = fs::path("/opt/corvane");
    app->reclaim_succeeds = c.lock_comes_back;
    responder = std::make_shared<RecordingResponder>();
    calls.clear();

    dispatch("restart_app");

    EXPECT_EQ(responder->rejected, Json(c.reason));
    EXPECT_EQ(ended_with, std::nullopt);
    // The backend stopped for the new copy is started again; its events
    // tell the interface its state.
    EXPECT_EQ(calls, (std::vector<std::string>{"shutdown_backend", "spawn_detached", "spawn_backend_supervisor"}));
    // `supervisor_dirs` grows across both cases, so only the newest entry belongs to this one.
    EXPECT_EQ(supervisor_dirs.back(), fs::path("/opt/corvane"));
    EXPECT_EQ(app->reclaims, 1);
    // The flag is cleared when the lock is taken back and stays set when that fails.
    EXPECT_EQ(app->released_single_instance, !c.lock_comes_back);
  }
}

TEST_F(CommandsFixture, PurgeIsDispatchedWithItsGuard) {
  TempDir dir;
  base = dir.path();
  write_file(dir / "app_data.db", "db");

  // False is a proper boolean, so it passes the argument check and is turned down by the command's
  // own guard.
  dispatch("purge_local_data", Json{{"confirmed", false}});
  EXPECT_EQ(responder->rejected, Json("purge_local_data requires confirmed=true"));
  // The guard comes before the shutdown, so a refused purge leaves the backend running.
  EXPECT_TRUE(calls.empty());

  responder = std::make_shared<RecordingResponder>();
  dispatch("purge_local_data", Json{{"confirmed", true}});
  EXPECT_EQ(calls, std::vector<std::string>{"shutdown_backend"});
  // The answer lists what was removed, as full paths.
  EXPECT_EQ(responder->resolved, Json::array({(dir / "app_data.db").string()}));
}

// The real services: reading state that the tests can set up safely.
TEST(DispatchCommand, RealServices) {
  TempDir dir;
  EnvGuard env;
  // The second variable is cleared so that a value from the surrounding environment cannot
  // influence which directory is used.
  env.set("CORVANE_DATA_DIR", dir.path().string()).unset("QUILLSTEAD_DATA_DIR");
  // Nothing creates this log file, which is why the diagnostics below report it as missing.
  env.set("CORVANE_SIDECAR_LOG", (dir / "logs" / "sidecar.log").string());
  write_file(dir / ".api_key", R"({"api_key":"base-key"})");
  auto app = std::make_shared<FakeApp>();
  const auto run = [&](const std::string& name, Json args = Json::object()) {
    auto r = std::make_shared<RecordingResponder>();
    desktop::Invocation inv;
    inv.command = name;
    inv.args = std::move(args);
    EXPECT_TRUE(dispatch_command(app, inv, r)) << name;
    return r;
  };

  // Zero is the answer while no backend is ready.
  EXPECT_EQ(run("get_backend_port")->resolved, Json(0));
  EXPECT_EQ(run("get_api_key")->resolved, Json("base-key"));
  const auto id = run("get_device_id")->resolved;
  ASSERT_TRUE(id && id->is_string());
  // The length of a UUID in text form: 32 digits and 4 hyphens.
  EXPECT_EQ(id->get<std::string>().size(), 36u);
  // Asking again must give the same id, not a newly made one.
  EXPECT_EQ(run("get_device_id")->resolved, id);
  const auto diag = run("get_backend_failure_diagnostics")->resolved;
  ASSERT_TRUE(diag);
  EXPECT_EQ((*diag)["log_status"], "missing");
  EXPECT_EQ((*diag)["data_dir"], dir.path().string());

  // An account's data directory is what a purge clears; the base key stays.
  write_file(dir / "active_account.json", R"({"active":"acct-1","flat_account":"default"})");
  write_file(dir / "accounts" / "acct-1" / ".api_key", "{}");
  write_file(dir / "accounts" / "acct-1" / "resumes" / "cv.pdf", "%PDF");
  // The account file was written after the earlier commands had run, so the data directory has to
  // be worked out afresh for this call and not remembered from the first.
  const auto purged = run("purge_local_data", Json{{"confirmed", true}});
  const fs::path account = dir / "accounts" / "acct-1";
  EXPECT_EQ(purged->resolved,
            Json::array({(account / "resumes").string(), (account / ".api_key").string()}));
  EXPECT_TRUE(fs::exists(dir / ".api_key"));
  ASSERT_FALSE(app->events().empty());
  EXPECT_EQ(app->events().back().name, "local-data-purged");

  // The real table, too, refuses a known name with a trailing space.
  EXPECT_FALSE(dispatch_command(app, desktop::Invocation{"main", "", "get_api_key ", Json::object()},
                                std::make_shared<RecordingResponder>()));
}

}  // namespace
}  // namespace shell
