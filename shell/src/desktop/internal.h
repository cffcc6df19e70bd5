// Pieces of the desktop layer shared between its source files.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace desktop {

// The single-instance lock: a locked file and a listening socket beside it in
// a folder only this user can enter (the session's runtime folder, else one
// under the user's home), named
// after the application identifier and the desktop session. The kernel
// releases the lock with the process, however the process ends.
class InstanceLock {
 public:
  using Handler = std::function<void(std::vector<std::string> args, std::string cwd)>;

  // How long a launch tries to hand over to the running instance, from its
  // first connection to the answer: a running copy that is stopped or hung
  // gets this long, so that the user hears of it in under ten seconds.
  static constexpr std::chrono::milliseconds kHandOverLimit{8000};
  // The error when the running instance takes no connection or gives no
  // answer within that limit.
  static constexpr const char* kNoAnswer = "single instance: the running instance does not answer";

  // The lock, or null. Null with an empty error: another instance holds the
  // lock and has been handed this launch's arguments and working directory.
  // Null with an error text: the lock could not be taken or handed over.
  static std::unique_ptr<InstanceLock> acquire(const std::string& identifier, std::string* error,
                                               std::chrono::milliseconds hand_over_limit = kHandOverLimit);

  ~InstanceLock();
  // Starts serving later launches on the main loop.
  void listen(Handler handler);
  // Stops listening and frees the name for a new primary instance.
  void release();

 private:
  InstanceLock() = default;
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace desktop
