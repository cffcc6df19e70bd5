/*
 * Checks http_post on Windows against a Winsock server with a thread of its own, which keeps the
 * raw request and then either answers or holds the connection open in silence. One test looks at
 * the bytes on the wire and the status, the other at the errors for refused, slow and malformed
 * requests. The thread uses the server's members, so the destructor has to end it before they go.
 */
#include <winsock2.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/http.h"

using namespace std::chrono_literals;

namespace {

// A one-request HTTP server on 127.0.0.1 that records the request and answers
// with `status` (or never answers when status is 0).
class OneShotServer {
 public:
  explicit OneShotServer(int status) : status_(status) {
    WSADATA data;
    // Socket calls fail until Winsock is started. Starts are counted, so each server can make its
    // own.
    WSAStartup(MAKEWORD(2, 2), &data);
    listener_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    // The port stays 0, so the OS picks a free one, which getsockname reads back.
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    listen(listener_, 1);
    int len = sizeof a;
    getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] { serve(); });
  }
  ~OneShotServer() {
    // Order matters: the flag ends the silent wait, closing the listener ends a pending accept,
    // and only then can the join return.
    stop_ = true;
    closesocket(listener_);
    thread_.join();
  }
  int port() const { return port_; }
  std::string request() const { return request_; }

 private:
  void serve() {
    const SOCKET c = accept(listener_, nullptr, nullptr);
    if (c == INVALID_SOCKET) return;
    char buf[4096];
    for (;;) {
      const auto end = request_.find("\r\n\r\n");
      if (end != std::string::npos) {
        const auto cl = request_.find("Content-Length: ");
        // 16 is the length of the header's name with its colon and blank. For the body
        // {"event":"crash"} the number read is 17, so the loop ends once 17 bytes follow the blank
        // line.
        const std::size_t body = cl == std::string::npos ? 0 : std::stoul(request_.substr(cl + 16));
        if (request_.size() >= end + 4 + body) break;
      }
      const int n = recv(c, buf, sizeof buf, 0);
      if (n <= 0) break;
      request_.append(buf, static_cast<std::size_t>(n));
    }
    if (status_) {
      const std::string reply = "HTTP/1.1 " + std::to_string(status_) +
                                " X\r\nContent-Length: 5\r\nConnection: close\r\n\r\nhello";
      send(c, reply.data(), static_cast<int>(reply.size()), 0);
    } else {
      while (!stop_) std::this_thread::sleep_for(10ms);
    }
    closesocket(c);
  }

  int status_;
  SOCKET listener_;
  int port_ = 0;
  // Atomic because the test's thread sets it while the server's thread polls it.
  std::atomic<bool> stop_{false};
  std::string request_;
  std::thread thread_;
};

TEST(WinHttp, PostSendsHeadersAndBodyAndReadsTheStatus) {
  for (int status : {200, 401, 503}) {
    OneShotServer server(status);
    platform::HttpPost post;
    post.url = "http://127.0.0.1:" + std::to_string(server.port()) + "/api/system/shutdown?x=1";
    post.headers = {{"X-API-Key", "k\xC3\xA9y"}, {"Content-Type", "application/json"}};
    // The rounds with an empty body check that Content-Length: 0 is still sent.
    post.body = status == 200 ? R"({"event":"crash"})" : "";
    post.use_proxy = false;
    auto r = platform::http_post(post);
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(*r, status);
    const std::string req = server.request();
    EXPECT_EQ(req.rfind("POST /api/system/shutdown?x=1 HTTP/1.1\r\n", 0), 0u) << req;
    EXPECT_NE(req.find("Content-Type: application/json\r\n"), std::string::npos) << req;
    // Stops at the first letter, so the encoding of the character after it is left open.
    EXPECT_NE(req.find("X-API-Key: k"), std::string::npos) << req;
    EXPECT_NE(req.find("Content-Length: " + std::to_string(post.body.size()) + "\r\n"), std::string::npos) << req;
    EXPECT_TRUE(req.ends_with("\r\n\r\n" + post.body)) << req;
  }
}

TEST(WinHttp, FailuresCarryTheClientsText) {
  // Nobody listens on a port just released.
  int closed_port;
  {
    OneShotServer server(200);
    closed_port = server.port();
    // This request gives the waiting accept a client, so the server's thread runs to its end
    // before the port is released. Its result doesn't matter.
    platform::HttpPost wake{"http://127.0.0.1:" + std::to_string(closed_port) + "/", {}, "", 2000ms, 2000ms, false};
    (void)platform::http_post(wake);
  }
  platform::HttpPost refused{"http://127.0.0.1:" + std::to_string(closed_port) + "/", {}, "", 500ms, 1000ms, false};
  auto r = platform::http_post(refused);
  ASSERT_FALSE(r);
  // Only the form is checked, since the wording may come from the system's messages or from the
  // fallback list.
  EXPECT_NE(r.error().find(" (os error "), std::string::npos) << r.error();

  // The connection is taken but never answered, so the limit on the whole request has to end it.
  OneShotServer silent(0);
  platform::HttpPost slow{"http://127.0.0.1:" + std::to_string(silent.port()) + "/", {}, "", 500ms, 500ms, false};
  auto t = platform::http_post(slow);
  ASSERT_FALSE(t);
  EXPECT_EQ(t.error(), "operation timed out (os error 12002)");

  // Fails while the URL is being split, before any connection is tried.
  auto bad = platform::http_post({"not a url", {}, "", 500ms, 500ms, false});
  ASSERT_FALSE(bad);
}

}  // namespace
