// Pieces of the desktop layer shared between its source files.
#pragma once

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

  // The lock, or null. Null with an empty error: another instance holds the
  // lock and has been handed this launch's arguments and working directory.
  // Null with an error text: the lock could not be taken or handed over.
  static std::unique_ptr<InstanceLock> acquire(const std::string& identifier, std::string* error);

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
