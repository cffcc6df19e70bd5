/*
 * Keeps one running instance per user and desktop session and passes later launches to it.
 * `acquire` tries for a file lock: the winner binds a Unix socket beside the lock file, while a
 * loser connects to that socket, sends its arguments and working directory as JSON and waits for
 * "ok". The winner answers only once `listen` has attached the socket to the GLib main loop, where
 * clients are read without blocking and their launches go to the handler. `release`, which the
 * destructor also calls, closes the clients and the socket and gives up the lock last.
 */
#include <errno.h>
#include <fcntl.h>
#include <glib-unix.h>
#include <glib.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <thread>

#include <nlohmann/json.hpp>

#include "desktop/internal.h"
#include "platform/args.h"

namespace desktop {

namespace {

using Clock = std::chrono::steady_clock;

// 1 MiB, or 1048576 bytes. A client that sends more is dropped without a reply, so its launch
// reports a failure.
constexpr std::size_t kMaxMessage = 1u << 20;
constexpr guint kClientSeconds = 5;

std::string os_error(const std::string& what, int err) { return "single instance: " + what + ": " + std::strerror(err); }

// The time left until `deadline` as a socket timeout; at least a millisecond,
// since zero would mean none.
timeval time_left(Clock::time_point deadline) {
  // With 2.5 seconds left this gives 2 s and 500000 µs; once the deadline has passed it gives 0 s
  // and 1000 µs.
  auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - Clock::now());
  left = std::max(left, std::chrono::microseconds(1000));
  return {static_cast<time_t>(left.count() / 1000000), static_cast<suseconds_t>(left.count() % 1000000)};
}

// `direction` is SO_SNDTIMEO or SO_RCVTIMEO. The kernel applies the limit to each call separately,
// so it has to be set again as the deadline nears.
void limit_socket(int fd, int direction, Clock::time_point deadline) {
  const timeval limit = time_left(deadline);
  ::setsockopt(fd, SOL_SOCKET, direction, &limit, sizeof limit);
}

// A folder only this user can enter: the session's runtime folder, else one
// of our own under the user's home, which no other user can create first.
// Empty with `error` set when neither is safe.
std::string private_dir(const std::string& identifier, std::string* error) {
  // `lstat` doesn't follow a symbolic link, so a link in place of the folder is refused. Any right
  // for group or others fails: 0700 passes, but 0750 leaves 050 after the mask.
  auto safe = [](const std::string& dir) {
    struct stat st {};
    return ::lstat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() &&
           (st.st_mode & 077) == 0;
  };
  // A relative or unsuitable runtime folder isn't an error; the home folder is tried next.
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime == '/' && safe(runtime)) {
    return runtime;
  }
  std::string home;
  if (const char* env = std::getenv("HOME"); env && *env == '/') {
    home = env;
  } else if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir && *pw->pw_dir == '/') {
    home = pw->pw_dir;
  } else {
    *error = "single instance: no runtime folder and no home folder";
    return {};
  }
  std::string dir = home;
  // `mkdir` makes one level at a time, so the parent comes first. A folder that already exists is
  // fine here, since the last one is checked below.
  for (const std::string& part : {std::string(".cache"), identifier}) {
    dir += "/" + part;
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
      *error = os_error("mkdir " + dir, errno);
      return {};
    }
  }
  if (!safe(dir)) {
    *error = "single instance: " + dir + " is not a private folder of this user";
    return {};
  }
  return dir;
}

bool fill_address(const std::string& path, sockaddr_un* addr) {
  std::memset(addr, 0, sizeof *addr);
  addr->sun_family = AF_UNIX;
  // A path that exactly fills the array is refused too, because the zeroed last byte must remain
  // as the terminator.
  if (path.size() >= sizeof addr->sun_path) return false;
  std::memcpy(addr->sun_path, path.c_str(), path.size());
  return true;
}

// `send` may take only part of the data, hence the loop. MSG_NOSIGNAL turns a vanished peer into
// an error instead of a SIGPIPE that could end the process. On failure errno is left for the
// caller, which uses it to recognize a timeout.
bool write_all(int fd, const std::string& data) {
  std::size_t done = 0;
  while (done < data.size()) {
    ssize_t n = ::send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

uid_t peer_uid(int fd) {
  ucred peer{};
  socklen_t len = sizeof peer;
  // On failure the result is -1, which isn't a valid user id, so the callers' comparison with
  // `getuid` fails.
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &len) != 0) return static_cast<uid_t>(-1);
  return peer.uid;
}

// `NotListening` is the one result that `acquire` retries; `Done` and `Failed` both end the
// attempt.
enum class HandOver { Done, NotListening, Failed };

// Hands this launch to the running instance: its arguments and working
// directory, once the listener has shown that it runs as this user. Gives up
// at `deadline`, whether the connection or the answer is still to come.
HandOver hand_over(const sockaddr_un& addr, Clock::time_point deadline, std::string* error) {
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    *error = os_error("socket", errno);
    return HandOver::Failed;
  }
  // A connect waits while the listener's backlog is full, as long as the
  // send timeout allows.
  limit_socket(fd, SO_SNDTIMEO, deadline);
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
    // Saved because `close` may overwrite errno.
    const int err = errno;
    ::close(fd);
    if (err == EAGAIN || err == EWOULDBLOCK || err == EINPROGRESS || err == ETIMEDOUT) {
      *error = InstanceLock::kNoAnswer;
      return HandOver::Failed;
    }
    *error = os_error("connect", err);
    return HandOver::NotListening;
  }
  // Checked before anything is written, so the arguments never reach another user's process.
  if (peer_uid(fd) != ::getuid()) {
    ::close(fd);
    *error = "single instance: the running instance belongs to another user";
    return HandOver::Failed;
  }
  nlohmann::json message;
  std::error_code ec;
  message["args"] = platform::process_arguments();
  // With `ec` a working directory that no longer exists gives an empty string instead of an
  // exception.
  message["cwd"] = std::filesystem::current_path(ec).string();
  std::string reply;
  bool timed_out = false;
  limit_socket(fd, SO_SNDTIMEO, deadline);
  // Arguments needn't be valid UTF-8; the `replace` handler substitutes bad bytes where `dump`
  // would otherwise throw. Shutting down the write side marks the end of the message: the listener
  // parses only at end of input, so without it both sides would wait.
  if (write_all(fd, message.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)) &&
      ::shutdown(fd, SHUT_WR) == 0) {
    char buf[16];
    for (;;) {
      if (Clock::now() >= deadline) {
        timed_out = true;
        break;
      }
      // Renewed before each read, so a reply that arrives in small pieces can't stretch the wait
      // past the deadline.
      limit_socket(fd, SO_RCVTIMEO, deadline);
      const ssize_t n = ::read(fd, buf, sizeof buf);
      if (n > 0) {
        reply.append(buf, static_cast<std::size_t>(n));
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      timed_out = n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
      break;
    }
  } else {
    timed_out = errno == EAGAIN || errno == EWOULDBLOCK;
  }
  ::close(fd);
  // Only the start is compared, so "ok\n" passes and an empty reply, from a listener that dropped
  // us, fails.
  if (reply.rfind("ok", 0) != 0) {
    *error = timed_out ? InstanceLock::kNoAnswer : "single instance: the running instance did not take over this launch";
    return HandOver::Failed;
  }
  return HandOver::Done;
}

}  // namespace

// One later launch talking to us. Read as it arrives, never waited for: a
// client that sends nothing holds up nothing and is dropped after a while.
struct Client {
  int fd = -1;
  // Source ids in the main loop; 0 means there is none to remove.
  guint watch = 0;
  guint timer = 0;
  std::string data;
};

// The main loop's callbacks hold a plain pointer to this object, so their sources must be removed
// before it is destroyed; `release` does that.
struct InstanceLock::State {
  int lock_fd = -1;
  int fd = -1;
  std::string socket_path;
  guint watch = 0;
  Handler handler;
  std::map<int, Client> clients;

  // Ends a client in one place: its sources go before the descriptor is closed, since the number
  // may be reused at once. An unknown descriptor is ignored.
  void drop(int fd) {
    auto it = clients.find(fd);
    if (it == clients.end()) return;
    if (it->second.watch) g_source_remove(it->second.watch);
    if (it->second.timer) g_source_remove(it->second.timer);
    ::close(fd);
    clients.erase(it);
  }

  void finish(int fd) {
    std::string data = std::move(clients[fd].data);
    // With exceptions off, bad JSON gives a discarded value, which is no object. Such a client
    // gets no "ok" and its launch reports a failure.
    auto message = nlohmann::json::parse(data, nullptr, false);
    if (message.is_object()) {
      std::vector<std::string> args;
      std::string cwd;
      if (auto a = message.find("args"); a != message.end() && a->is_array()) {
        for (auto& v : *a) {
          // Entries that aren't strings are skipped: ["a", 3, "b"] arrives as "a", "b".
          if (v.is_string()) args.push_back(v.get<std::string>());
        }
      }
      if (auto c = message.find("cwd"); c != message.end() && c->is_string()) cwd = c->get<std::string>();
      // The handler runs before the reply, so "ok" tells the other launch that it has returned.
      if (handler) handler(std::move(args), std::move(cwd));
      write_all(fd, "ok\n");
    }
    drop(fd);
  }
};

// There are three outcomes: a lock means this process is the instance, null with an empty `error`
// means the launch was handed over, and null with a text means failure.
std::unique_ptr<InstanceLock> InstanceLock::acquire(const std::string& identifier, std::string* error,
                                                    std::chrono::milliseconds hand_over_limit) {
  const Clock::time_point deadline = Clock::now() + hand_over_limit;
  std::string dir = private_dir(identifier, error);
  if (dir.empty()) return nullptr;
  // One instance per user and desktop session (its session bus).
  std::string name = identifier + ".instance";
  if (const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS"); bus && *bus) {
    // The hash gives a short run of digits, while the address itself may hold slashes that can't
    // be part of a file name.
    name += "." + std::to_string(std::hash<std::string>{}(bus));
  }
  const std::string lock_path = dir + "/" + name + ".lock";
  const std::string socket_path = dir + "/" + name + ".sock";
  sockaddr_un addr;
  if (!fill_address(socket_path, &addr)) {
    *error = "single instance: the socket path is too long: " + socket_path;
    return nullptr;
  }

  // The lock file's lock is the instance's: the kernel lets go of it with the
  // process. Its holder owns the socket beside it.
  std::string last_error;
  // At most 50 tries with pauses of 100 ms, about five seconds of sleeping, unless the deadline
  // comes first.
  for (int attempt = 0; attempt < 50; ++attempt) {
    // The lock belongs to the open file, so a child program that inherited the descriptor would
    // keep it after we end; O_CLOEXEC prevents that.
    int lock_fd = ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lock_fd < 0) {
      *error = os_error("open " + lock_path, errno);
      return nullptr;
    }
    // Only the lock's holder may remove the socket file, and it must, because `bind` fails on a
    // path that exists.
    if (::flock(lock_fd, LOCK_EX | LOCK_NB) == 0) {
      ::unlink(socket_path.c_str());  // left by an instance that ended
      int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
      if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 16) != 0) {
        *error = os_error(fd < 0 ? std::string("socket") : "bind " + socket_path, errno);
        if (fd >= 0) ::close(fd);
        ::close(lock_fd);
        return nullptr;
      }
      // From here on the object owns both descriptors, and its destructor closes them.
      std::unique_ptr<InstanceLock> lock(new InstanceLock());
      lock->state_ = std::make_unique<State>();
      lock->state_->lock_fd = lock_fd;
      lock->state_->fd = fd;
      lock->state_->socket_path = socket_path;
      return lock;
    }
    ::close(lock_fd);
    switch (hand_over(addr, deadline, &last_error)) {
      case HandOver::Done:
        error->clear();
        return nullptr;
      case HandOver::Failed:
        *error = last_error;
        return nullptr;
      case HandOver::NotListening:
        // The holder is starting or ending right now.
        if (Clock::now() >= deadline) {
          *error = kNoAnswer;
          return nullptr;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        break;
    }
  }
  *error = last_error;
  return nullptr;
}

InstanceLock::~InstanceLock() { release(); }

// Until this is called, later launches can connect but wait in the backlog for an answer. Without
// a state or after `release` it does nothing.
void InstanceLock::listen(Handler handler) {
  if (!state_ || state_->fd < 0) return;
  state_->handler = std::move(handler);
  state_->watch = g_unix_fd_add(
      state_->fd, G_IO_IN,
      [](gint fd, GIOCondition, gpointer data) -> gboolean {
        auto* state = static_cast<State*>(data);
        int client = ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        // The client may have gone before it was accepted; the listener keeps watching either way.
        if (client < 0) return G_SOURCE_CONTINUE;
        // Only launches by the same user may hand over.
        if (peer_uid(client) != ::getuid()) {
          ::close(client);
          return G_SOURCE_CONTINUE;
        }
        // Keyed by descriptor, which stays unique until `drop` closes it. The reference stays
        // valid when other clients are added, as map nodes don't move.
        Client& c = state->clients[client];
        c.fd = client;
        c.watch = g_unix_fd_add(
            client, GIOCondition(G_IO_IN | G_IO_HUP | G_IO_ERR),
            [](gint fd, GIOCondition, gpointer data) -> gboolean {
              auto* state = static_cast<State*>(data);
              char buf[4096];
              // Reads until the socket is empty. EAGAIN keeps the watch for more data, end of
              // input completes the message, and an error or an oversized message falls through to
              // the drop below.
              for (;;) {
                ssize_t n = ::read(fd, buf, sizeof buf);
                if (n > 0) {
                  std::string& pending = state->clients[fd].data;
                  pending.append(buf, static_cast<std::size_t>(n));
                  if (pending.size() > kMaxMessage) break;
                  continue;
                }
                if (n < 0 && errno == EINTR) continue;
                if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return G_SOURCE_CONTINUE;
                if (n == 0) {
                  // Returning G_SOURCE_REMOVE ends this source, so its id is cleared to keep
                  // `drop` from removing it as well.
                  state->clients[fd].watch = 0;
                  state->finish(fd);
                  return G_SOURCE_REMOVE;
                }
                break;
              }
              state->clients[fd].watch = 0;
              state->drop(fd);
              return G_SOURCE_REMOVE;
            },
            state);
        // Runs from the moment of acceptance and isn't restarted by data, so a client that sends a
        // byte now and then is dropped too. The pair carries both values through the single
        // callback pointer, and GLib frees it through the last function however the timer ends.
        c.timer = g_timeout_add_seconds_full(
            G_PRIORITY_DEFAULT, kClientSeconds,
            [](gpointer data) -> gboolean {
              auto* client = static_cast<std::pair<State*, int>*>(data);
              client->first->clients[client->second].timer = 0;
              client->first->drop(client->second);
              return G_SOURCE_REMOVE;
            },
            new std::pair<State*, int>(state, client),
            [](gpointer data) { delete static_cast<std::pair<State*, int>*>(data); });
        return G_SOURCE_CONTINUE;
      },
      state_.get());
}

// Can be called more than once: each part is reset after it is closed, so the destructor finds
// nothing left to do.
void InstanceLock::release() {
  if (!state_) return;
  if (state_->watch) {
    g_source_remove(state_->watch);
    state_->watch = 0;
  }
  while (!state_->clients.empty()) state_->drop(state_->clients.begin()->first);
  // The socket file is removed while the lock is still held. In the other order a new instance
  // could take the lock and bind its own socket, and we would delete that one.
  if (state_->fd >= 0) {
    ::close(state_->fd);
    state_->fd = -1;
    ::unlink(state_->socket_path.c_str());
  }
  if (state_->lock_fd >= 0) {
    ::close(state_->lock_fd);
    state_->lock_fd = -1;
  }
}

}  // namespace desktop
