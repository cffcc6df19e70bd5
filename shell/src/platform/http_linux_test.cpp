/*
 * Checks http_post against a real socket. A small server thread takes one connection, gathers the
 * request until it is complete and only then replies, so the recorded text is whole once http_post
 * has returned a status.
 */
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <thread>

#include "platform/http.h"

using namespace std::chrono_literals;

namespace {

// Accepts one connection on 127.0.0.1, records the request and answers with
// `status`.
class OneShotServer {
 public:
  explicit OneShotServer(int status) : status_(status) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    // sin_port stays 0, so the OS picks a free port, which getsockname reads back below.
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(fd_, 1);
    socklen_t len = sizeof a;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    // Started only after listen, so accept has a listening socket to wait on and the port is
    // already known.
    thread_ = std::thread([this] {
      const int c = ::accept(fd_, nullptr, nullptr);
      if (c < 0) return;
      char buf[4096];
      for (;;) {
        const auto end = request_.find("\r\n\r\n");
        if (end != std::string::npos) {
          const auto cl = request_.find("Content-Length: ");
          const std::size_t body = cl == std::string::npos ? 0 : std::stoul(request_.substr(cl + 16));
          // The request is complete when the body after the blank line has its announced length.
          // For {"a":1} that is 7 bytes, counted from end + 4; without the header the body counts
          // as empty.
          if (request_.size() >= end + 4 + body) break;
        }
        const ssize_t n = ::recv(c, buf, sizeof buf, 0);
        if (n <= 0) break;
        request_.append(buf, static_cast<std::size_t>(n));
      }
      const std::string reply = "HTTP/1.1 " + std::to_string(status_) + " X\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok";
      ::send(c, reply.data(), reply.size(), MSG_NOSIGNAL);
      ::close(c);
    });
  }
  // The shutdown wakes a thread still waiting in accept; without it the join could wait forever
  // when no client came.
  ~OneShotServer() {
    ::shutdown(fd_, SHUT_RDWR);
    ::close(fd_);
    thread_.join();
  }
  int port() const { return port_; }
  const std::string& request() const { return request_; }

 private:
  int status_;
  int fd_;
  int port_ = 0;
  std::string request_;
  std::thread thread_;
};

TEST(Http, PostSendsHeadersAndBodyAndReadsTheStatus) {
  // 401 shows that an error status is still a result and not a failure.
  for (int status : {200, 401}) {
    std::string request;
    {
      OneShotServer server(status);
      platform::HttpPost post{"http://127.0.0.1:" + std::to_string(server.port()) + "/v1/anon-event",
                              {{"X-Tlm-Device", "d1"}, {"Content-Type", "application/json"}},
                              R"({"a":1})", 2000ms, 2000ms, false};
      auto r = platform::http_post(post);
      ASSERT_TRUE(r) << r.error();
      EXPECT_EQ(*r, status);
      // Copied out because the server and its text are gone before the checks below.
      request = server.request();
    }
    // rfind from position 0 can match only at the very start, so this tests a prefix.
    EXPECT_EQ(request.rfind("POST /v1/anon-event HTTP/1.1\r\n", 0), 0u) << request;
    EXPECT_NE(request.find("X-Tlm-Device: d1\r\n"), std::string::npos) << request;
    EXPECT_TRUE(request.ends_with("\r\n\r\n{\"a\":1}")) << request;
  }
  // Relies on nothing listening on port 1 of the loopback address.
  auto refused = platform::http_post({"http://127.0.0.1:1/", {}, "", 500ms, 500ms, false});
  EXPECT_FALSE(refused);
}

}  // namespace
