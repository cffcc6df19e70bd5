/*
 * Checks http_post through its public interface against a recording server: what arrives there,
 * which status comes back and which text a failed request carries. Requests skip the proxy so that
 * they go straight to the loopback address. Exact texts with an OS error code are compared on
 * Windows only.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/http.h"
#include "support/http_recorder.h"

using namespace std::chrono_literals;
using testing_support::HttpRecorder;

namespace {

TEST(Http, PostSendsHeadersAndBodyAndReadsTheStatus) {
  for (int status : {200, 401, 503}) {
    SCOPED_TRACE(status);
    HttpRecorder server(HttpRecorder::Mode::Answer, status);
    platform::HttpPost post;
    post.url = server.origin() + "/api/system/shutdown?x=1";
    post.headers = {{"X-API-Key", "k\xC3\xA9y"}, {"Content-Type", "application/json"}};
    // Only the 200 round has a body; the other two check that an empty POST still announces a
    // Content-Length of 0.
    post.body = status == 200 ? R"({"event":"crash"})" : "";
    post.use_proxy = false;
    auto r = platform::http_post(post);
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(*r, status);

    ASSERT_EQ(server.requests().size(), 1u);
    const auto req = server.requests()[0];
    EXPECT_EQ(req.method, "POST");
    EXPECT_EQ(req.target, "/api/system/shutdown?x=1");
    EXPECT_EQ(req.header("Content-Type"), "application/json");
    // The caller's type must replace a default of the HTTP client, not travel next to it.
    EXPECT_EQ(req.count_header("Content-Type"), 1);
    // Only the first letter is compared, which leaves open how the non-ASCII character is encoded
    // on the wire.
    EXPECT_EQ(req.header("X-API-Key").rfind("k", 0), 0u);
    EXPECT_EQ(req.header("Content-Length"), std::to_string(post.body.size()));
    EXPECT_EQ(req.body, post.body);
  }
}

TEST(Http, FailuresCarryTheClientsText) {
  // Nobody listens on a port just released.
  int closed_port;
  {
    HttpRecorder server;
    closed_port = server.port();
  }
  auto refused = platform::http_post(
      {"http://127.0.0.1:" + std::to_string(closed_port) + "/", {}, "", 500ms, 1000ms, false});
  ASSERT_FALSE(refused);
  EXPECT_FALSE(refused.error().empty());

  HttpRecorder silent(HttpRecorder::Mode::Silent);
  auto slow = platform::http_post({silent.origin() + "/", {}, "", 500ms, 500ms, false});
  ASSERT_FALSE(slow);
  // The timeout texts of libcurl and WinHTTP's wrapper both contain these words.
  EXPECT_NE(slow.error().find("timed out"), std::string::npos) << slow.error();
#ifdef _WIN32
  EXPECT_EQ(slow.error(), "operation timed out (os error 12002)");
  EXPECT_NE(refused.error().find(" (os error "), std::string::npos) << refused.error();
#endif

  // Text that is no URL must also end as a failure with a message.
  auto bad = platform::http_post({"not a url", {}, "", 500ms, 500ms, false});
  ASSERT_FALSE(bad);
  EXPECT_FALSE(bad.error().empty());
}

}  // namespace
