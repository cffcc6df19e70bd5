#include <errno.h>
#include <glib-unix.h>
#include <glib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <filesystem>
#include <thread>

#include <nlohmann/json.hpp>

#include "desktop/internal.h"
#include "platform/args.h"

namespace desktop {

namespace {

// Abstract socket address: a leading NUL, then the name; nothing on disk.
socklen_t make_address(const std::string& name, sockaddr_un* addr) {
  std::memset(addr, 0, sizeof *addr);
  addr->sun_family = AF_UNIX;
  std::size_t len = std::min(name.size(), sizeof(addr->sun_path) - 1);
  std::memcpy(addr->sun_path + 1, name.data(), len);
  return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + len);
}

std::string read_all(int fd) {
  std::string data;
  char buf[4096];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n > 0) {
      data.append(buf, static_cast<std::size_t>(n));
      if (data.size() > (1u << 20)) break;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    break;
  }
  return data;
}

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

void set_timeout(int fd, int seconds) {
  timeval tv{seconds, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}

// Hands this launch to the running instance. True once it acknowledged.
bool hand_over(const sockaddr_un& addr, socklen_t len, std::string* error) {
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    *error = std::string("single instance: socket: ") + std::strerror(errno);
    return false;
  }
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), len) != 0) {
    *error = std::string("single instance: connect: ") + std::strerror(errno);
    ::close(fd);
    return false;
  }
  nlohmann::json message;
  std::vector<std::string> args = platform::process_arguments();
  std::error_code ec;
  message["args"] = args;
  message["cwd"] = std::filesystem::current_path(ec).string();
  // The running instance may be busy (stopping its backend) for a while.
  set_timeout(fd, 60);
  bool ok = write_all(fd, message.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)) &&
            ::shutdown(fd, SHUT_WR) == 0;
  std::string reply = ok ? read_all(fd) : std::string();
  ::close(fd);
  if (reply.rfind("ok", 0) != 0) {
    *error = "single instance: the running instance did not take over this launch";
    return false;
  }
  return true;
}

}  // namespace

struct InstanceLock::State {
  int fd = -1;
  guint watch = 0;
  Handler handler;
};

std::unique_ptr<InstanceLock> InstanceLock::acquire(const std::string& identifier, std::string* error) {
  // One instance per user and desktop session (its session bus).
  std::string name = identifier + ".instance." + std::to_string(::getuid());
  if (const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS"); bus && *bus) {
    name += "." + std::to_string(std::hash<std::string>{}(bus));
  }
  sockaddr_un addr;
  socklen_t len = make_address(name, &addr);

  // The holder may be ending right now; a few tries cover the hand-off.
  std::string last_error;
  for (int attempt = 0; attempt < 20; ++attempt) {
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
      *error = std::string("single instance: socket: ") + std::strerror(errno);
      return nullptr;
    }
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), len) == 0) {
      if (::listen(fd, 16) != 0) {
        *error = std::string("single instance: listen: ") + std::strerror(errno);
        ::close(fd);
        return nullptr;
      }
      std::unique_ptr<InstanceLock> lock(new InstanceLock());
      lock->state_ = std::make_unique<State>();
      lock->state_->fd = fd;
      return lock;
    }
    int bind_errno = errno;
    ::close(fd);
    if (bind_errno != EADDRINUSE) {
      *error = std::string("single instance: bind: ") + std::strerror(bind_errno);
      return nullptr;
    }
    if (hand_over(addr, len, &last_error)) {
      error->clear();
      return nullptr;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  *error = last_error;
  return nullptr;
}

InstanceLock::~InstanceLock() { release(); }

void InstanceLock::listen(Handler handler) {
  if (!state_ || state_->fd < 0) return;
  state_->handler = std::move(handler);
  state_->watch = g_unix_fd_add(
      state_->fd, G_IO_IN,
      [](gint fd, GIOCondition, gpointer data) -> gboolean {
        auto* state = static_cast<State*>(data);
        int client = ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) return G_SOURCE_CONTINUE;
        // Only launches by the same user may hand over.
        ucred peer{};
        socklen_t peer_len = sizeof peer;
        if (::getsockopt(client, SOL_SOCKET, SO_PEERCRED, &peer, &peer_len) != 0 ||
            peer.uid != ::getuid()) {
          ::close(client);
          return G_SOURCE_CONTINUE;
        }
        set_timeout(client, 5);
        auto message = nlohmann::json::parse(read_all(client), nullptr, false);
        std::vector<std::string> args;
        std::string cwd;
        if (message.is_object()) {
          if (message.contains("args") && message["args"].is_array()) {
            for (auto& a : message["args"]) {
              if (a.is_string()) args.push_back(a.get<std::string>());
            }
          }
          if (message.contains("cwd") && message["cwd"].is_string()) cwd = message["cwd"];
        }
        if (message.is_object() && state->handler) state->handler(std::move(args), std::move(cwd));
        write_all(client, "ok\n");
        ::close(client);
        return G_SOURCE_CONTINUE;
      },
      state_.get());
}

void InstanceLock::release() {
  if (!state_) return;
  if (state_->watch) {
    g_source_remove(state_->watch);
    state_->watch = 0;
  }
  if (state_->fd >= 0) {
    ::close(state_->fd);
    state_->fd = -1;
  }
}

}  // namespace desktop
