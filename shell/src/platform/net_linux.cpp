#if defined(__linux__)

#include "platform/net.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

namespace platform {
namespace {

// Port and address are stored in network byte order, as the socket calls expect.
sockaddr_in loopback(std::uint16_t port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return a;
}

// The inodes ("socket:[N]") of the listening sockets that take connections to
// 127.0.0.1:port: bound to it, to any address, or to their IPv6 forms.
std::optional<std::set<std::string>> loopback_listeners(std::uint16_t port) {
  static const std::set<std::string> kTakesLoopback = {
      "0100007F", "00000000", "00000000000000000000000000000000", "0000000000000000FFFF00000100007F"};
  std::set<std::string> inodes;
  bool read_any = false;
  for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
    std::ifstream in(table);
    // One table may be missing, for example on a system without IPv6; the other still gives an
    // answer.
    if (!in) continue;
    read_any = true;
    std::string line;
    std::getline(in, line);  // the heading
    while (std::getline(in, line)) {
      std::istringstream fields(line);
      std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout, inode;
      fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >> timeout >> inode;
      const auto colon = local.rfind(':');
      // 0A is the LISTEN state. Connections on the same port have other states and are passed
      // over.
      if (state != "0A" || colon == std::string::npos || inode.empty()) continue;
      // The port is in hex as well: 0100007F:1F90 is port 8080.
      if (std::strtoul(local.c_str() + colon + 1, nullptr, 16) != port) continue;
      if (kTakesLoopback.count(local.substr(0, colon))) inodes.insert("socket:[" + inode + "]");
    }
  }
  // Unknown is kept apart from an empty set, which means that nobody listens.
  if (!read_any) return std::nullopt;
  return inodes;
}

// Each process's parent, from /proc.
std::map<std::uint32_t, std::uint32_t> parents() {
  std::map<std::uint32_t, std::uint32_t> out;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
    const std::string name = entry.path().filename().string();
    // Only the folders with all-digit names are processes.
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream in(entry.path() / "stat");
    std::string stat((std::istreambuf_iterator<char>(in)), {});
    // "pid (name) state ppid ...": the name may hold blanks and parentheses.
    const auto close = stat.rfind(')');
    // A process that ended after it was listed yields empty text and is left out.
    if (close == std::string::npos) continue;
    // Starting after the last parenthesis skips any in the name: "7 (a) b) S 3" leaves " S 3", so
    // the parent is 3.
    std::istringstream rest(stat.substr(close + 1));
    std::string state;
    std::uint32_t ppid = 0;
    if (rest >> state >> ppid) out[static_cast<std::uint32_t>(std::stoul(name))] = ppid;
  }
  return out;
}

}  // namespace

std::optional<bool> loopback_listener_held_by(std::uint16_t port, std::uint32_t pid) {
  const auto inodes = loopback_listeners(port);
  if (!inodes) return std::nullopt;
  if (inodes->empty()) return false;
  const auto parent = parents();
  // The tree's root: the process's keeper when it has one (any parent but us).
  std::uint32_t root = pid;
  // With parent 40, process 50 is searched from 40 down. With parent 1, or with this process as
  // parent, the search starts at 50 itself, since a higher start would take in unrelated
  // processes.
  if (const auto it = parent.find(pid); it != parent.end() && it->second != static_cast<std::uint32_t>(::getpid()) &&
                                        it->second > 1)
    root = it->second;
  std::vector<std::uint32_t> tree{root};
  // The list grows while it is walked, level by level, so it needs an index: push_back may
  // invalidate iterators. If 40 started 50 and 50 started 60, it ends as 40, 50, 60.
  for (std::size_t i = 0; i < tree.size(); ++i) {
    for (const auto& [child, ppid] : parent)
      if (ppid == tree[i]) tree.push_back(child);
  }
  for (const std::uint32_t member : tree) {
    std::error_code ec;
    for (const auto& fd : std::filesystem::directory_iterator("/proc/" + std::to_string(member) + "/fd", ec)) {
      // A descriptor closed during the walk fails only its own lookup and is skipped.
      std::error_code link_ec;
      const auto target = std::filesystem::read_symlink(fd.path(), link_ec);
      // The link of an open socket reads socket:[N], the same text the set holds.
      if (!link_ec && inodes->count(target.string())) return true;
    }
  }
  return false;
}

Result<LoopbackListener> LoopbackListener::bind(std::uint16_t port) {
  using R = Result<LoopbackListener>;
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return R::failure(os_error_text(errno));
  // From here on the listener owns fd, so the failure returns below close it too.
  LoopbackListener listener(fd);
  // As servers do here: a port whose old connections linger in TIME_WAIT is free.
  const int on = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  const sockaddr_in a = loopback(port);
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0) return R::failure(os_error_text(errno));
  if (::listen(fd, 128) != 0) return R::failure(os_error_text(errno));
  return listener;
}


// Asks the OS for the number, because after bind(0) only the OS knows which port it chose.
Result<std::uint16_t> LoopbackListener::local_port() const {
  sockaddr_in a{};
  socklen_t len = sizeof a;
  if (::getsockname(static_cast<int>(handle_), reinterpret_cast<sockaddr*>(&a), &len) != 0)
    return Result<std::uint16_t>::failure(os_error_text(errno));
  return static_cast<std::uint16_t>(ntohs(a.sin_port));
}

// The handle becomes -1 as it is closed, so a second call or the destructor does nothing more.
void LoopbackListener::close() {
  if (handle_ != -1) ::close(static_cast<int>(std::exchange(handle_, -1)));
}

bool loopback_accepts(std::uint16_t port, std::chrono::milliseconds timeout) {
  // Non-blocking, so that connect returns at once and poll can apply the timeout.
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return false;
  const sockaddr_in a = loopback(port);
  bool ok = false;
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0) {
    ok = true;
  } else if (errno == EINPROGRESS) {
    pollfd p{fd, POLLOUT, 0};
    int pr;
    do {
      pr = ::poll(&p, 1, static_cast<int>(timeout.count()));
    } while (pr < 0 && errno == EINTR);
    int err = 0;
    socklen_t len = sizeof err;
    // poll also wakes for a refused connection, and SO_ERROR tells the two apart: 0 means
    // connected. After a timeout pr is 0 and the result stays false.
    ok = pr == 1 && ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) == 0 && err == 0;
  }
  ::close(fd);
  return ok;
}

}  // namespace platform

#endif  // __linux__
