/*
 * Gives tests their own folder and environment, waits for what other processes do, and records
 * what reaches the app handle and the responder. The waits for files, process ids and process ends
 * poll through wait_until, where a file that cannot be opened just means not yet. Events between
 * threads go through FakeApp's mutex and condition variable instead, with emit waking wait_for.
 * TempDir and EnvGuard undo their changes on destruction, so each must outlive the code that
 * relies on it.
 */
#include "support/testing.h"

#ifdef _WIN32
#include <windows.h>
#endif

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace fs = std::filesystem;

namespace testing_support {

bool backtraces_name_functions() {
#ifdef _WIN32
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  // Wine's ntdll exports this function and the one in Windows does not.
  return !(ntdll && GetProcAddress(ntdll, "wine_get_version"));
#else
  return true;
#endif
}

TempDir::TempDir() {
  std::random_device rd;
  for (int attempt = 0; attempt < 100; ++attempt) {
    auto candidate = fs::temp_directory_path() / ("corvane-test-" + std::to_string(rd()));
    std::error_code ec;
    // False when the name is already taken, so the folder is always one this object made and may
    // later delete; a taken name leads to another random one.
    if (fs::create_directory(candidate, ec)) {
      path_ = candidate;
      return;
    }
  }
  throw std::runtime_error("could not create a temporary folder");
}

TempDir::~TempDir() {
  std::error_code ec;
  // A test may have taken its own rights to the folder away, which would block the removal. Errors
  // go to ec because a destructor must not throw.
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(path_, ec);
}

EnvGuard::~EnvGuard() {
  for (auto& [name, value] : saved_) {
    if (value) {
      ::setenv(name.c_str(), value->c_str(), 1);
    } else {
      ::unsetenv(name.c_str());
    }
  }
}

void EnvGuard::remember(const std::string& name) {
  // Only the first change saves the value: after set("A", "1") and set("A", "2") the one from
  // before both comes back. An empty optional records that the variable was not set.
  if (saved_.count(name)) return;
  const char* old = std::getenv(name.c_str());
  saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
}

EnvGuard& EnvGuard::set(const std::string& name, const std::string& value) {
  remember(name);
  ::setenv(name.c_str(), value.c_str(), 1);
  return *this;
}

EnvGuard& EnvGuard::unset(const std::string& name) {
  remember(name);
  ::unsetenv(name.c_str());
  return *this;
}

void write_file(const fs::path& path, const std::string& content) {
  if (path.has_parent_path()) fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
  if (!out) throw std::runtime_error("could not write " + path.string());
}

bool private_to_user(const fs::path& path) {
#ifdef _WIN32
  (void)path;
  return true;
#else
  const auto shared = fs::perms::group_all | fs::perms::others_all;
  // Mode 0600 shares no bits with 077 and passes; 0640 leaves 040 and fails. A missing file fails
  // too.
  return fs::exists(path) && (fs::status(path).permissions() & shared) == fs::perms::none;
#endif
}

// A missing file and an empty one both give ""; try_read_file tells them apart.
std::string read_file(const fs::path& path) { return try_read_file(path).value_or(std::string()); }

std::optional<std::string> try_read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

bool wait_until(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    // Asks once more after the limit, so a condition that came true during the last sleep still
    // counts.
    if (std::chrono::steady_clock::now() > end) return done();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

std::optional<std::string> wait_for_file(const fs::path& path, const std::function<bool(const std::string&)>& complete,
                                         std::chrono::milliseconds limit) {
  std::optional<std::string> content;
  const bool written = wait_until(
      [&] {
        content = try_read_file(path);
        return content && (!complete || complete(*content));
      },
      limit);
  // Content that never satisfied `complete` is not returned, even though the last read left it
  // here.
  return written ? content : std::nullopt;
}

std::optional<std::uint32_t> wait_for_pid(const fs::path& path, std::chrono::milliseconds limit) {
  const auto is_pid = [](const std::string& text) {
    // An empty file or one with other characters counts as not yet written. Ten digits are enough
    // for the largest 32-bit value, 4294967295.
    return !text.empty() && text.size() <= 10 && text.find_first_not_of("0123456789") == std::string::npos;
  };
  const auto text = wait_for_file(path, is_pid, limit);
  if (!text) return std::nullopt;
  return static_cast<std::uint32_t>(std::stoul(*text));
}

bool alive(std::uint32_t pid) {
#ifdef _WIN32
  const HANDLE h = OpenProcess(SYNCHRONIZE, FALSE, pid);
  if (!h) return false;
  // An ended process can still be opened while someone holds a handle to it, so the wait with no
  // timeout decides: it times out only while the process runs.
  const bool running = WaitForSingleObject(h, 0) == WAIT_TIMEOUT;
  CloseHandle(h);
  return running;
#else
  // The state follows the name in parentheses, which may itself hold ")".
  std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(f, line)) return false;
  // In "42 (a) b) S" the last ")" is at 8 and the state at 10. A zombie has ended and only waits
  // for its parent to collect it.
  const auto close = line.rfind(')');
  return close != std::string::npos && line.size() > close + 2 && line[close + 2] != 'Z';
#endif
}

bool gone_within(std::uint32_t pid, std::chrono::milliseconds limit) {
  return wait_until([pid] { return !alive(pid); }, limit);
}

bool FakeApp::emit(const std::string& event, const desktop::Json& payload) {
  {
    std::lock_guard lock(mu_);
    events_.push_back({event, payload});
  }
  cv_.notify_all();
  return true;
}

bool FakeApp::request_exit(int code) {
  std::lock_guard lock(mu_);
  exit_code = code;
  return true;
}

std::vector<FakeApp::Event> FakeApp::events() const {
  std::lock_guard lock(mu_);
  return events_;
}

std::optional<FakeApp::Event> FakeApp::wait_for(const std::string& name,
                                                std::chrono::milliseconds timeout) {
  std::unique_lock lock(mu_);
  std::optional<Event> found;
  // Events are never removed, so one emitted before the call is found at once, and a repeated call
  // returns the same first match.
  cv_.wait_for(lock, timeout, [&] {
    for (auto& e : events_) {
      if (e.name == name) {
        found = e;
        return true;
      }
    }
    return false;
  });
  return found;
}

void RecordingResponder::resolve(desktop::Json value) {
  std::lock_guard lock(mu_);
  // Counts every settlement, while only the first keeps its value: resolve then reject gives a
  // count of 2 and leaves `rejected` empty.
  ++settle_count;
  if (!resolved && !rejected) resolved = std::move(value);
}

void RecordingResponder::reject(desktop::Json reason) {
  std::lock_guard lock(mu_);
  ++settle_count;
  if (!resolved && !rejected) rejected = std::move(reason);
}

void RecordingResponder::send_channel(std::uint64_t id, desktop::Json message) {
  std::lock_guard lock(mu_);
  channel_messages.emplace_back(id, std::move(message));
}

bool RecordingResponder::settled() const {
  std::lock_guard lock(mu_);
  return resolved.has_value() || rejected.has_value();
}

}  // namespace testing_support
