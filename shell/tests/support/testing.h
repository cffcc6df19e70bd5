// Helpers for the unit tests.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "desktop/app.h"

namespace testing_support {

// A fresh folder under the system temporary folder, removed with its content.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

// Sets or unsets environment variables for one scope and restores them after.
class EnvGuard {
 public:
  EnvGuard() = default;
  ~EnvGuard();
  EnvGuard(const EnvGuard&) = delete;
  EnvGuard& operator=(const EnvGuard&) = delete;
  EnvGuard& set(const std::string& name, const std::string& value);
  EnvGuard& unset(const std::string& name);

 private:
  void remember(const std::string& name);
  std::map<std::string, std::optional<std::string>> saved_;
};

void write_file(const std::filesystem::path& path, const std::string& content);

// Whether backtraces name the program's own functions here. Not under Wine:
// its dbghelp reads DWARF up to version 4 and GCC 12 writes version 5.
bool backtraces_name_functions();
std::string read_file(const std::filesystem::path& path);

// ---- Waiting for what other processes do. ----

// The longest a test waits for another process: room for a slow, busy
// machine. A test that passes never waits it out.
inline constexpr std::chrono::seconds kProcessWait{60};

// Asks `done` until it holds or the limit has passed; its last answer.
bool wait_until(const std::function<bool()>& done, std::chrono::milliseconds limit = kProcessWait);

// The file's content; none when it cannot be opened: missing, or on Windows
// while the process that writes it still holds it (a rename into place).
std::optional<std::string> try_read_file(const std::filesystem::path& path);

// Waits until another process has written the file and `complete` (by
// default: any content) holds for what it reads; that content, or none at
// the limit. A file that cannot be opened yet counts as not written.
std::optional<std::string> wait_for_file(const std::filesystem::path& path,
                                         const std::function<bool(const std::string&)>& complete = {},
                                         std::chrono::milliseconds limit = kProcessWait);

// Waits for a process id that another process writes to the file; none at
// the limit.
std::optional<std::uint32_t> wait_for_pid(const std::filesystem::path& path,
                                          std::chrono::milliseconds limit = kProcessWait);

// Whether the process runs (on Linux: exists and is not a zombie).
bool alive(std::uint32_t pid);

// Whether the process has ended within the limit (a job ends its processes
// asynchronously on Windows).
bool gone_within(std::uint32_t pid, std::chrono::milliseconds limit = kProcessWait);

// Asks a child (platform::Child) whether it has ended until it has or the
// asking fails: the last answer, running only at the limit.
template <class Child>
auto wait_for_end(Child& child) -> decltype(child.try_wait()) {
  auto r = child.try_wait();
  wait_until([&] {
    r = child.try_wait();
    return !r || r->has_value();
  });
  return r;
}

// Whether only its user may use the file or folder: no group or other
// permission bits on POSIX. Windows files take their folder's access list,
// which this does not judge: true.
bool private_to_user(const std::filesystem::path& path);

// Records emitted events and exit requests; runs main-thread work inline.
class FakeApp : public desktop::AppHandle {
 public:
  struct Event {
    std::string name;
    desktop::Json payload;
  };

  bool emit(const std::string& event, const desktop::Json& payload) override;
  void run_on_main_thread(std::function<void()> task) override { task(); }
  bool request_exit(int code) override;
  void cleanup_before_exit() override {}
  desktop::Window* get_window(const std::string&) override { return nullptr; }
  std::optional<std::filesystem::path> resource_dir() const override { return resource_dir_; }
  const desktop::PackageInfo& package_info() const override { return info_; }
  void release_single_instance() override { released_single_instance = true; }
  bool reclaim_single_instance() override {
    if (reclaim_succeeds) released_single_instance = false;
    ++reclaims;
    return reclaim_succeeds;
  }

  std::vector<Event> events() const;
  // Waits until an event named `name` was emitted (or the timeout passed).
  std::optional<Event> wait_for(const std::string& name, std::chrono::milliseconds timeout);

  std::optional<std::filesystem::path> resource_dir_;
  desktop::PackageInfo info_{"Corvane", "0.1.101", "app.corvane", "Corvane - desktop app", "corvane", {"Corvane"}};
  std::optional<int> exit_code;
  bool released_single_instance = false;
  bool reclaim_succeeds = true;
  int reclaims = 0;

 private:
  mutable std::mutex mu_;
  std::condition_variable cv_;
  std::vector<Event> events_;
};

// Settles into fields that a test can inspect.
class RecordingResponder : public desktop::Responder {
 public:
  void resolve(desktop::Json value) override;
  void reject(desktop::Json reason) override;
  void send_channel(std::uint64_t id, desktop::Json message) override;

  bool settled() const;
  std::optional<desktop::Json> resolved;
  std::optional<desktop::Json> rejected;
  std::vector<std::pair<std::uint64_t, desktop::Json>> channel_messages;
  int settle_count = 0;

 private:
  mutable std::mutex mu_;
};

}  // namespace testing_support
