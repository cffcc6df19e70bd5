/*
 * Tests the checks on what a page hands to the shell: parse_request accepts or refuses message
 * text, classify decides where an address may open, and download_name turns a suggested name into
 * a file name. The tests share no state; each one runs a table of inputs and expected results,
 * then tries a limit or variation that does not fit the table.
 */
#include <gtest/gtest.h>

#include <string>

#include "bridge/download_name.h"
#include "bridge/navigation.h"
#include "bridge/request.h"

namespace bridge {
namespace {

// Builds a request whose total depth is depth + 2, as the outer object and args each add a level.
// Hence kMaxRequestDepth - 2 brackets land exactly on the limit and one more exceeds it.
std::string nested(std::size_t depth) {
  return R"({"cmd":"get_backend_port","args":{"x":)" + std::string(depth, '[') + std::string(depth, ']') + "}}";
}

TEST(Request, ParsesOrRefuses) {
  struct Case {
    // A std::string rather than a C string, because some cases contain NUL bytes that would cut
    // the text short.
    std::string text;
    bool ok;
    std::string command;
    std::string key;
  };
  const Case cases[] = {
      {R"({"cmd":"open_folder","args":{"path":"/tmp"},"key":"k1"})", true, "open_folder", "k1"},
      {R"({"cmd":"exit_app"})", true, "exit_app", ""},
      {R"({"cmd":"exit_app","args":[1,2],"key":7})", true, "exit_app", ""},
      {R"({"cmd":"a\"[[[[","args":{"s":"]]]]{{{{"}})", true, "a\"[[[[", ""},
      {nested(kMaxRequestDepth - 2), true, "get_backend_port", ""},
      {nested(kMaxRequestDepth - 1), false, "", ""},
      {nested(100000), false, "", ""},
      {std::string(100000, '['), false, "", ""},
      {R"({"cmd":5})", false, "", ""},
      {R"(["cmd","exit_app"])", false, "", ""},
      {R"({"cmd":"exit_app")", false, "", ""},
      {"", false, "", ""},
      // A NUL anywhere makes the whole text malformed, never its front part.
      {std::string(R"({"cmd":"exit_app"})") + '\0' + R"({"cmd":"x"})", false, "", ""},
      {std::string(R"({"cmd":"exit_app"})") + '\0', false, "", ""},
      {std::string(R"({"cmd":"exit_app",)") + '\0' + R"("key":"k"})", false, "", ""},
      {R"({"cmd":"exit_app","args":{"path":"a\u0000b"}})", true, "exit_app", ""},
  };
  for (const auto& c : cases) {
    // Shortened so a failure does not print 100000 brackets.
    SCOPED_TRACE(c.text.substr(0, 80));
    auto r = parse_request(c.text);
    ASSERT_EQ(r.has_value(), c.ok);
    if (!r) continue;
    EXPECT_EQ(r->command, c.command);
    EXPECT_EQ(r->key, c.key);
    EXPECT_TRUE(r->args.is_object());
  }
}

TEST(Request, RefusesTextPastTheSizeBound) {
  std::string pad(kMaxRequestBytes, ' ');
  std::string ok = R"({"cmd":"x","args":{}})";
  // Padded to exactly kMaxRequestBytes. Leading spaces are valid JSON whitespace, so length is the
  // only difference from the refused text below.
  EXPECT_TRUE(parse_request(pad.substr(0, kMaxRequestBytes - ok.size()) + ok));
  EXPECT_FALSE(parse_request(pad + ok));
}

TEST(Navigation, ClassifiesAddresses) {
  const Origins origins = {"webui://localhost", "http://localhost:1420"};
  struct Case {
    const char* url;
    Destination want;
  };
  const Case cases[] = {
      {"webui://localhost/index.html", Destination::App},
      {"webui://localhost", Destination::App},
      {"WEBUI://LocalHost/settings?tab=x#y", Destination::App},
      {"http://localhost:1420/dashboard", Destination::App},
      {"http://localhost:1421/", Destination::Browser},
      {"http://localhost/", Destination::Browser},
      {"webui://localhost@evil.example/", Destination::Refused},
      {"webui://localhost.evil.example/", Destination::Refused},
      {"webui://other/index.html", Destination::Refused},
      {"https://example.com/jobs?id=7", Destination::Browser},
      {"http://127.0.0.1:8080/x", Destination::Browser},
      {"mailto:recruiter@example.com", Destination::Browser},
      {"mailto:", Destination::Refused},
      {"https:///nohost", Destination::Refused},
      {"file:///etc/passwd", Destination::Refused},
      {"data:text/html,<p>hi</p>", Destination::Refused},
      {"javascript:alert(1)", Destination::Refused},
      {"blob:webui://localhost/1234", Destination::Refused},
      {"about:blank", Destination::Refused},
      {"tel:+123", Destination::Refused},
      {"", Destination::Refused},
      // A control character anywhere refuses the address whole.
      {"https://example.com/a\r\nX-Injected: 1", Destination::Refused},
      {"mailto:a@example.com\nbcc:b@example.com", Destination::Refused},
      {"https://example.com/\tx", Destination::Refused},
      {"https://example.com/\x7f", Destination::Refused},
      {"https://example.com/\u0085x", Destination::Refused},
      {"https://example.com/caf\u00e9", Destination::Browser},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(classify(c.url, origins), c.want);
  }
  // The same local address belongs to the app only while its origin is listed.
  EXPECT_EQ(classify("http://localhost:1420/", {"webui://localhost"}), Destination::Browser);
}

TEST(DownloadName, CleansAndNumbers) {
  struct Case {
    const char* suggested;
    unsigned attempt;
    const char* want;
  };
  // Attempt 0 adds no number; later ones go before the last extension only, giving "backup.tar
  // (1).gz". Both slash kinds separate folders. When nothing is left before the extension,
  // "download" stands in, so ".bashrc" becomes "download.bashrc".
  const Case cases[] = {
      {"jobs.csv", 0, "jobs.csv"},
      {"jobs.csv", 2, "jobs (2).csv"},
      {"backup.tar.gz", 1, "backup.tar (1).gz"},
      {"README", 1, "README (1)"},
      {"../../.bashrc", 0, "download.bashrc"},
      {"C:\\Users\\x\\evil.exe", 0, "evil.exe"},
      {"a\nb\x01.json", 0, "ab.json"},
      {"..", 0, "download"},
      {"", 3, "download (3)"},
      {"name. . ", 0, "name"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.suggested);
    EXPECT_EQ(download_name(c.suggested, c.attempt), c.want);
  }
  std::string longest = download_name(std::string(300, 'x') + ".csv", 0);
  // The 304 characters are cut in the stem: 196 x's plus ".csv" make 200.
  EXPECT_EQ(longest.size(), 200u);
  EXPECT_TRUE(longest.ends_with(".csv"));
}

}  // namespace
}  // namespace bridge
