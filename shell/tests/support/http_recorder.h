// A loopback HTTP/1.1 server for tests: records every request and answers
// each with a chosen status, or holds the answer until released, or never
// answers. Listens on 127.0.0.1 only.
#pragma once

#ifdef _WIN32
#include <winsock2.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace testing_support {

namespace recorder_socket {
#ifdef _WIN32
using Handle = SOCKET;
inline constexpr Handle kInvalid = INVALID_SOCKET;
inline Handle open_tcp() {
  // Winsock must be started before the first socket call; the static local does it once, even when
  // several threads open sockets.
  static const bool started = [] {
    WSADATA data;
    return WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  return started ? ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP) : INVALID_SOCKET;
}
inline Handle accept_one(Handle listener) { return ::accept(listener, nullptr, nullptr); }
inline void close(Handle h) { ::closesocket(h); }
// Positive when h has input or an error to report, 0 after ms milliseconds without either,
// negative when the poll itself fails.
inline int poll_in(Handle h, int ms) {
  WSAPOLLFD p{h, POLLRDNORM, 0};
  return ::WSAPoll(&p, 1, ms);
}
inline constexpr int kSendFlags = 0;
#else
using Handle = int;
inline constexpr Handle kInvalid = -1;
// Close-on-exec keeps a process that a test starts from inheriting the socket, which would hold
// the port open after the recorder is gone.
inline Handle open_tcp() { return ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0); }
inline Handle accept_one(Handle listener) { return ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC); }
inline void close(Handle h) { ::close(h); }
inline int poll_in(Handle h, int ms) {
  pollfd p{h, POLLIN, 0};
  return ::poll(&p, 1, ms);
}
// Sending to a client that has hung up would otherwise raise SIGPIPE and end the whole test
// program.
inline constexpr int kSendFlags = MSG_NOSIGNAL;
#endif
}  // namespace recorder_socket

// One thread accepts connections and each connection gets a worker thread, which reads one
// request, records it, answers as the mode says and closes. mu_ guards the request list, the
// worker list and the release flag, which the test's thread shares with them.
class HttpRecorder {
 public:
  enum class Mode { Answer, Hold, Silent };

  struct Request {
    std::string method;
    std::string target;
    std::vector<std::pair<std::string, std::string>> headers;  // as sent
    std::string body;

    // The first header of that name (case-insensitive), or "".
    std::string header(const std::string& name) const {
      for (const auto& [k, v] : headers) {
        if (lower(k) == lower(name)) return v;
      }
      return "";
    }
    // Lets a test tell a header sent twice from one sent once, which header() cannot show.
    int count_header(const std::string& name) const {
      return static_cast<int>(std::count_if(headers.begin(), headers.end(),
                                            [&](auto& h) { return lower(h.first) == lower(name); }));
    }
  };

  // On `port`, or one the system chooses (0).
  explicit HttpRecorder(Mode mode = Mode::Answer, int status = 204, std::uint16_t port = 0)
      : mode_(mode), status_(status) {
    listen_fd_ = recorder_socket::open_tcp();
    if (listen_fd_ == recorder_socket::kInvalid) throw std::runtime_error("socket");
#ifndef _WIN32
    // A port a process that just ended listened on (Windows would let a
    // reused address take a port that is in use).
    const int on = 1;
    ::setsockopt(listen_fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
#endif
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(port);
    if (::bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(listen_fd_, 16) != 0) {
      // The destructor does not run when the constructor throws, so the socket is closed here.
      recorder_socket::close(listen_fd_);
      throw std::runtime_error("bind/listen");
    }
#ifdef _WIN32
    int len = sizeof addr;
#else
    socklen_t len = sizeof addr;
#endif
    ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    // With port 0 the number is known only after bind, so it is read back from the socket.
    port_ = ntohs(addr.sin_port);
    acceptor_ = std::thread([this] { accept_loop(); });
  }

  ~HttpRecorder() {
    // The order matters. The stop flag and the release let waiting threads finish; joining the
    // acceptor first means no worker can be added after the list is taken. The listening socket
    // closes last because the acceptor polls it.
    stop_ = true;
    release();
    acceptor_.join();
    std::vector<std::thread> workers;
    {
      // Only the swap holds the lock: a worker needs mu_ to record its request, so joining it
      // under the lock could deadlock.
      std::lock_guard lock(mu_);
      workers.swap(workers_);
    }
    for (auto& w : workers) w.join();
    recorder_socket::close(listen_fd_);
  }

  HttpRecorder(const HttpRecorder&) = delete;
  HttpRecorder& operator=(const HttpRecorder&) = delete;

  std::uint16_t port() const { return port_; }
  std::string origin() const { return "http://127.0.0.1:" + std::to_string(port_); }

  // Lets held answers go.
  void release() {
    {
      std::lock_guard lock(mu_);
      released_ = true;
    }
    cv_.notify_all();
  }

  std::vector<Request> requests() const {
    std::lock_guard lock(mu_);
    return requests_;
  }

  // Waits until at least `n` requests arrived; false on timeout.
  bool wait_for_requests(std::size_t n, std::chrono::milliseconds timeout) {
    std::unique_lock lock(mu_);
    // Counts requests since the recorder started, not since this call: after 2 requests, waiting
    // for 3 needs just one more.
    return cv_.wait_for(lock, timeout, [&] { return requests_.size() >= n; });
  }

 private:
  static std::string lower(std::string s) {
    // tolower is undefined for negative values, which a plain char above 127 can be.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
  }

  // Waits for input on fd, checking the stop flag every 20 ms.
  bool wait_readable(recorder_socket::Handle fd) {
    while (!stop_) {
      int r = recorder_socket::poll_in(fd, 20);
      if (r > 0) return true;
      if (r < 0 && errno != EINTR) return false;
    }
    return false;
  }

  void accept_loop() {
    while (wait_readable(listen_fd_)) {
      recorder_socket::Handle fd = recorder_socket::accept_one(listen_fd_);
      if (fd == recorder_socket::kInvalid) continue;
      std::lock_guard lock(mu_);
      workers_.emplace_back([this, fd] {
        serve(fd);
        // Closing here covers every return path of serve().
        recorder_socket::close(fd);
      });
    }
  }

  void serve(recorder_socket::Handle fd) {
    std::string data;
    char buf[8192];
    std::size_t header_end = std::string::npos;
    std::size_t content_length = 0;
    Request req;
    while (true) {
      // The head is looked for before each read, and body bytes that arrived with it count. With
      // the blank line found at 40 and a Content-Length of 5, the request is complete at 40 + 4 +
      // 5 = 49 bytes.
      if (header_end == std::string::npos) {
        header_end = data.find("\r\n\r\n");
        if (header_end != std::string::npos) {
          parse_head(data.substr(0, header_end), req);
          std::string cl = req.header("Content-Length");
          content_length = cl.empty() ? 0 : std::stoul(cl);
        }
      }
      if (header_end != std::string::npos && data.size() >= header_end + 4 + content_length) break;
      // A request cut off by a stop or a closed connection is dropped without being recorded.
      if (!wait_readable(fd)) return;
      const auto n = ::recv(fd, buf, sizeof buf, 0);
      if (n <= 0) return;
      data.append(buf, static_cast<std::size_t>(n));
    }
    req.body = data.substr(header_end + 4, content_length);
    {
      std::lock_guard lock(mu_);
      // Recorded before the answer, so a test can see a request that is still held, and a client
      // that has its answer finds the request in the list.
      requests_.push_back(req);
    }
    cv_.notify_all();

    if (mode_ == Mode::Silent) {
      // Further input is read and thrown away, so the connection stays open without an answer
      // until the client closes it or the recorder stops.
      while (wait_readable(fd)) {
        if (::recv(fd, buf, sizeof buf, 0) <= 0) return;
      }
      return;
    }
    if (mode_ == Mode::Hold) {
      std::unique_lock lock(mu_);
      // The release is permanent: requests that come after release() are answered at once.
      cv_.wait(lock, [&] { return released_ || stop_.load(); });
    }
    std::string answer = "HTTP/1.1 " + std::to_string(status_) +
                         " Test\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok";
    ::send(fd, answer.data(), static_cast<int>(answer.size()), recorder_socket::kSendFlags);
  }

  static void parse_head(const std::string& head, Request& req) {
    std::size_t line_end = head.find("\r\n");
    std::string first = head.substr(0, line_end);
    auto sp1 = first.find(' ');
    // In "POST /hook HTTP/1.1" the spaces are at 4 and 10, so the target is the 5 characters from
    // 5.
    auto sp2 = first.find(' ', sp1 + 1);
    req.method = first.substr(0, sp1);
    req.target = first.substr(sp1 + 1, sp2 - sp1 - 1);
    std::size_t pos = line_end == std::string::npos ? head.size() : line_end + 2;
    while (pos < head.size()) {
      std::size_t end = head.find("\r\n", pos);
      if (end == std::string::npos) end = head.size();
      std::string line = head.substr(pos, end - pos);
      auto colon = line.find(':');
      if (colon != std::string::npos) {
        // Spaces before the value are skipped and those after it are kept; a header with nothing
        // after the colon gets an empty value. Lines without a colon are ignored.
        std::size_t v = line.find_first_not_of(' ', colon + 1);
        req.headers.emplace_back(line.substr(0, colon),
                                 v == std::string::npos ? "" : line.substr(v));
      }
      pos = end + 2;
    }
  }

  Mode mode_;
  int status_;
  recorder_socket::Handle listen_fd_ = recorder_socket::kInvalid;
  std::uint16_t port_ = 0;
  std::atomic<bool> stop_{false};
  mutable std::mutex mu_;
  // Serves both arriving requests and the release, so notifications go to all waiters and each
  // checks its own condition.
  std::condition_variable cv_;
  bool released_ = false;
  std::vector<Request> requests_;
  std::vector<std::thread> workers_;
  std::thread acceptor_;
};

}  // namespace testing_support
