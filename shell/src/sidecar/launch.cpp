/*
 * Chooses a loopback port, finds a backend to run and starts it, then hands the process to the log
 * pumps, the shared backend slot and the boot wait. spawn_backend_supervisor puts
 * run_backend_supervisor on its own thread, which repeats launch_backend for as long as that
 * returns true. A packaged program is tried first, and Python with a BACKEND folder only when none
 * was found or its spawn failed. Launches that end without a process are reported through a
 * "backend-failed" event. The folders searched can be overridden through the testing functions,
 * with one mutex guarding the flag and both paths.
 */
#include <charconv>
#include <mutex>
#include <system_error>

#include "build_config.h"
#include "data_dir/data_dir.h"
#include "platform/file.h"
#include "platform/net.h"
#include "platform/paths.h"
#include "sidecar/supervisor.h"

namespace fs = std::filesystem;

namespace sidecar {
namespace {

#if defined(__x86_64__) || defined(_M_X64)
// Becomes the suffix of the last file name find_packaged_backend tries, as in
// "corvane-sidecar-x86_64".
constexpr const char* kArch = "x86_64";
#elif defined(__aarch64__) || defined(_M_ARM64)
constexpr const char* kArch = "aarch64";
#else
constexpr const char* kArch = "unknown";
#endif

std::mutex g_folders_mu;
// Kept apart from the two paths because an empty override is a meaningful value: it says there is
// no such folder, and the real one is not consulted.
bool g_folders_overridden = false;
std::optional<fs::path> g_exe_dir_override, g_cwd_override;

// Exists and is not a folder; links followed.
bool is_regular(const fs::path& p) {
  // The error_code overload makes a path that cannot be examined count as absent instead of
  // throwing on the supervisor thread.
  std::error_code ec;
  return fs::exists(p, ec) && !fs::is_directory(p, ec);
}

bool is_folder(const fs::path& p) {
  std::error_code ec;
  return fs::is_directory(p, ec);
}

std::optional<fs::path> exe_dir() {
  {
    std::lock_guard<std::mutex> lock(g_folders_mu);
    if (g_folders_overridden) return g_exe_dir_override;
  }
  auto exe = platform::current_exe();
  if (!exe || !exe->has_parent_path()) return std::nullopt;
  return exe->parent_path();
}

std::optional<fs::path> working_dir() {
  {
    std::lock_guard<std::mutex> lock(g_folders_mu);
    if (g_folders_overridden) return g_cwd_override;
  }
  // A working directory that can't be read, for example because it was deleted, gives no folder,
  // and find_backend_folder then skips that starting point.
  std::error_code ec;
  auto cwd = fs::current_path(ec);
  if (ec) return std::nullopt;
  return cwd;
}

// Shared by the packaged and the Python launch. PYTHONUTF8 puts Python in UTF-8 mode, so what it
// prints reaches the log pumps as UTF-8 whatever the system locale.
std::vector<std::pair<std::string, std::string>> backend_environment() {
  return {{"CORVANE_BETA_TELEMETRY", "1"}, {"CORVANE_APP_VERSION", build_config::kAppVersion}, {"PYTHONUTF8", "1"}};
}

void fail_launch(const desktop::AppPtr& app, const std::string& text) {
  say(Stream::Err, "[sidecar] backend not started: " + text);
  app->emit("backend-failed", text);
}

bool skip_requested() {
  const auto v = platform::env_utf8("SHELL_SKIP_SIDECAR");
  // Unset, empty and "0" all mean no skip; any other value skips, even "false".
  return v && !v->empty() && *v != "0";
}

// The port tried first. A test build takes it from CORVANE_TEST_BACKEND_PORT
// (0: one the system picks), so programs tested side by side never race for one.
std::uint16_t first_port() {
#if CORVANE_TEST_SEAMS
  if (const auto v = platform::env_utf8("CORVANE_TEST_BACKEND_PORT"); v && !v->empty()) {
    unsigned port = 0;
    const auto [end, ec] = std::from_chars(v->data(), v->data() + v->size(), port);
    // The whole value has to be a number in range: "8080x" stops early and "70000" exceeds 65535,
    // so both fall through to the preferred port, while "0" is returned as it is.
    if (ec == std::errc{} && end == v->data() + v->size() && port <= 65535) return static_cast<std::uint16_t>(port);
  }
#endif
  return testing::preferred_port();
}

}  // namespace

std::optional<fs::path> find_backend_binary(const fs::path& folder) {
  for (const char* name : {"corvane-sidecar.exe", "corvane-sidecar"}) {
    if (is_regular(folder / name)) return folder / name;
  }
  return std::nullopt;
}

std::optional<fs::path> find_packaged_backend(const std::optional<fs::path>& resource_dir,
                                              const std::optional<fs::path>& exe_folder) {
  // A setting that names neither a file nor a folder holding a backend is passed over without a
  // message, and the search goes on below.
  if (const auto bin = platform::env_utf8("CORVANE_SIDECAR_BIN")) {
    const fs::path p = platform::path_from_utf8(*bin);
    if (is_regular(p)) return p;
    if (is_folder(p)) {
      if (auto found = find_backend_binary(p)) return found;
    }
  }
  for (const auto& base : {resource_dir, exe_folder}) {
    if (!base) continue;
    if (auto found = find_backend_binary(*base / "binaries" / "corvane-sidecar")) return found;
  }
  // Last resort: a single file right beside the executable. A folder of the same name does not
  // match, since is_regular rejects directories.
  if (exe_folder) {
    for (const std::string& name : {std::string("corvane-sidecar"), std::string("corvane-sidecar.exe"),
                                    std::string("corvane-sidecar-") + kArch}) {
      if (is_regular(*exe_folder / name)) return *exe_folder / name;
    }
  }
  return std::nullopt;
}

std::optional<fs::path> find_backend_folder(const std::optional<fs::path>& exe_folder,
                                            const std::optional<fs::path>& cwd) {
  if (const auto env = platform::env_utf8("BACKEND_PATH")) {
    // An explicit folder is taken without looking for src/main_fastapi.py, unlike the candidates
    // found by the climb below.
    if (const fs::path p = platform::path_from_utf8(*env); is_folder(p)) return p;
  }
  for (const auto& start : {exe_folder, cwd}) {
    if (!start) continue;
    // Climbs towards the root, nearest folder first: from /a/b it tries /a/b/BACKEND, /a/BACKEND,
    // then /BACKEND.
    for (fs::path dir = *start;; dir = dir.parent_path()) {
      const fs::path candidate = dir / "BACKEND";
      if (is_folder(candidate) && is_regular(candidate / "src" / "main_fastapi.py")) return candidate;
      // A root is its own parent and a single relative name has none; without both tests the climb
      // would not end.
      if (!dir.has_parent_path() || dir.parent_path() == dir) break;
    }
  }
  return std::nullopt;
}

namespace {

// How many launches a supervisor makes when other processes keep taking the
// chosen port before the backend binds it.
constexpr int kLaunchAttempts = 3;

// Steps 2 to 6 of a launch. True when it is to be made again (see boot_wait).
bool launch_backend(const desktop::AppPtr& app, const std::optional<fs::path>& resource_dir, bool may_relaunch) {
  // 2. Port: the preferred one when it can be bound now, else one the OS
  // picks. The probe is closed before the backend starts.
  const std::uint16_t preferred = first_port();
  std::uint16_t port = preferred;
  // Zero skips the probe, as binding it would succeed without telling which port to pass on.
  if (preferred == 0 || !platform::LoopbackListener::bind(preferred)) {
    auto any = platform::LoopbackListener::bind(0);
    if (!any) {
      fail_launch(app, "bind ephemeral: " + any.error());
      return false;
    }
    // Read while the listener is still open, because the number exists only once the system has
    // assigned it.
    auto local = any->local_port();
    if (!local) {
      fail_launch(app, "local_addr: " + local.error());
      return false;
    }
    port = *local;
    // Released so the backend can bind it; until it does, another process may take the port, which
    // is what relaunching is for.
    any->close();
    if (preferred != 0) {
      say(Stream::Err, "[sidecar] port " + std::to_string(preferred) + " in use, falling back to ephemeral port " +
                           std::to_string(port));
    }
  }
  const std::string port_text = std::to_string(port);

  std::optional<platform::Child> child;
  const auto exe_folder = exe_dir();

  // 3./4. Packaged backend.
  if (const auto bin = find_packaged_backend(resource_dir, exe_folder)) {
    say(Stream::Err, "[sidecar] launching bundled sidecar at " + platform::path_to_utf8(*bin));
    platform::LaunchSpec spec;
    spec.program = *bin;
    spec.args = {"--port", port_text, "--host", "127.0.0.1"};
    spec.env = backend_environment();
    spec.joins_job = true;
    // If the data directory can't be resolved or created, the spec keeps its default working
    // directory and the launch still goes ahead.
    if (const auto data = data_dir::resolve_data_dir()) {
      if (platform::create_private_directories(*data)) spec.working_dir = *data;
    }
    auto started = platform::spawn(spec);
    if (started) {
      say(Stream::Err, "[sidecar] bundled backend spawned on port " + port_text);
      child.emplace(std::move(*started));
    } else {
      // Leaves `child` empty, which is what leads into step 5. A program that spawns and exits
      // later does not.
      say(Stream::Err, "[sidecar] bundled binary failed to spawn — " + started.error() + "; falling back to system Python");
    }
  }

  // 5. Development backend.
  if (!child) {
    const auto folder = find_backend_folder(exe_folder, working_dir());
    if (!folder) {
      fail_launch(app, "no bundled sidecar and could not locate BACKEND/ directory");
      return false;
    }
    say(Stream::Err, "[sidecar] dev mode — using BACKEND at " + platform::path_to_utf8(*folder));
    std::string error;
    for (const char* interpreter : {"python3", "python"}) {
      platform::LaunchSpec spec;
      spec.program = interpreter;
      spec.args = {"-m", "uvicorn", "src.main_fastapi:app", "--port", port_text, "--host", "127.0.0.1"};
      spec.env = backend_environment();
      spec.joins_job = true;
      // Python's -m puts the working directory on the import path, so src.main_fastapi resolves
      // from here.
      spec.working_dir = *folder;
      auto started = platform::spawn(spec);
      if (started) {
        say(Stream::Err, std::string("[sidecar] backend spawned via `") + interpreter + "` on port " + port_text);
        child.emplace(std::move(*started));
        break;
      }
      // Overwritten on each failure, so when both interpreters fail the event carries only the
      // text for `python`.
      error = std::string("`") + interpreter + "` failed: " + started.error();
    }
    if (!child) {
      say(Stream::Err, "[sidecar] could not spawn backend — " + error);
      fail_launch(app, error);
      return false;
    }
  }

  // 6. Job, log, slot, recorded port, then the boot wait.
  assign_to_backend_job(*child);
  // Must come before the move into the slot: it takes the output pipes out of this child and
  // starts draining them.
  start_backend_log(*child);
  {
    // The block ends the lock before boot_wait, so the slot is not held for the length of the
    // wait.
    BackendSlot& slot = backend_slot();
    std::lock_guard<std::mutex> lock(slot.mu);
    slot.child = std::move(child);  // a replaced record is released, its process left running
  }
  detail::exchange_recorded_port(port);
  return boot_wait(app, port, may_relaunch);
}

}  // namespace

void run_backend_supervisor(desktop::AppPtr app, std::optional<fs::path> resource_dir) {
  // 1. Skip check.
  if (skip_requested()) {
    say(Stream::Err, "[sidecar] SHELL_SKIP_SIDECAR is set — skipping backend spawn");
    // Skipping also emits the event, so listeners get an outcome instead of waiting for a backend.
    fail_launch(app, "sidecar disabled by env");
    return;
  }
  // Attempts 1 and 2 pass may_relaunch as true and attempt 3 passes false. The loop has no limit
  // of its own and relies on launch_backend returning false then.
  int attempt = 1;
  while (launch_backend(app, resource_dir, attempt < kLaunchAttempts)) ++attempt;
}

void spawn_backend_supervisor(desktop::AppPtr app, std::optional<fs::path> resource_dir) {
  try {
    // The lambda holds its own copies, so the caller's arguments may go away while the thread
    // runs.
    spawn_counted("sidecar-supervisor",
                  [app, resource_dir] { run_backend_supervisor(app, resource_dir); });
  } catch (const std::system_error& e) {
    const std::string text = std::string("could not start the supervisor thread: ") + e.what();
    say(Stream::Err, "[sidecar] " + text);
    app->emit("backend-failed", text);
  }
}

namespace testing {

void set_launch_folders(std::optional<fs::path> exe_folder, std::optional<fs::path> cwd) {
  std::lock_guard<std::mutex> lock(g_folders_mu);
  g_folders_overridden = true;
  g_exe_dir_override = std::move(exe_folder);
  g_cwd_override = std::move(cwd);
}

void reset_launch_folders() {
  std::lock_guard<std::mutex> lock(g_folders_mu);
  g_folders_overridden = false;
  g_exe_dir_override.reset();
  g_cwd_override.reset();
}

}  // namespace testing
}  // namespace sidecar
