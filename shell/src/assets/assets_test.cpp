/*
 * Checks how request paths map to embedded files, how a page's nonces and digests agree with its
 * Content-Security-Policy header, and whether the compiled-in table is whole. Most tests build a
 * Server over a table and a policy, call serve, and take the header apart with csp_of and
 * directives. Expected bodies and digests come from the fixture files on disk or from literal
 * pages in a HandTable. Where exact nonces matter, counting_nonces replaces the random source, so
 * the order of requests and markers decides the numbers.
 */
#include "assets/assets.h"

#include <brotli/encode.h>
#include <gtest/gtest.h>
#include <sodium.h>

#include <filesystem>
#include <map>
#include <regex>
#include <set>

#include "support/testing.h"

namespace assets {
// Must sit in namespace assets to match the signature embed_dist writes; inside the unnamed
// namespace below it would name a different function. The table has to agree with the files under
// kFixture, which the tests read back for comparison.
const Table& fixture_table();
}

namespace {

namespace fs = std::filesystem;
using assets::Response;
using assets::Server;
using testing_support::read_file;

const fs::path kFixture = CORVANE_ASSETS_FIXTURE;

// Recomputes a digest independently of the server, in the form a policy lists it, single quotes
// included. The encoded length counts the terminating NUL (44 characters plus one for 32 hash
// bytes), so b64 can be appended as a C string.
std::string digest_of(const std::string& bytes) {
  unsigned char hash[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(hash, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  char b64[sodium_base64_ENCODED_LEN(crypto_hash_sha256_BYTES, sodium_base64_VARIANT_ORIGINAL)];
  sodium_bin2base64(b64, sizeof b64, hash, sizeof hash, sodium_base64_VARIANT_ORIGINAL);
  return std::string("'sha256-") + b64 + "'";
}

std::optional<std::string> csp_of(const Response& r) {
  for (const auto& [name, value] : r.headers)
    if (name == "Content-Security-Policy") return value;
  return std::nullopt;
}

// Splits only at "; ", the separator served policies use, so "a x; b" gives a -> "x" and b -> "".
// Order is lost, and a repeated name keeps its last value.
std::map<std::string, std::string> directives(const std::string& policy) {
  std::map<std::string, std::string> out;
  std::size_t from = 0;
  while (from <= policy.size()) {
    std::size_t semi = policy.find("; ", from);
    std::string d = policy.substr(from, semi == std::string::npos ? std::string::npos : semi - from);
    std::size_t space = d.find(' ');
    out[d.substr(0, space)] = space == std::string::npos ? "" : d.substr(space + 1);
    if (semi == std::string::npos) break;
    from = semi + 2;
  }
  return out;
}

// The counter lives behind a shared_ptr because std::function copies its target: every copy must
// advance the same number. Starting at 7, the calls return 7, 8, 9.
Server::NonceSource counting_nonces(std::uint64_t first) {
  auto next = std::make_shared<std::uint64_t>(first);
  return [next] { return (*next)++; };
}

// A table built in the test from literal files, for contents the fixture
// folder cannot hold.
using Files = std::map<std::string, std::string>;
struct HandTable {
  explicit HandTable(const Files& files) {
    // Map iteration yields the keys sorted and unique, as the table requires.
    for (auto& [key, bytes] : files) {
      std::string out(BrotliEncoderMaxCompressedSize(bytes.size()) + 16, '\0');
      std::size_t size = out.size();
      BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, bytes.size(),
                            reinterpret_cast<const uint8_t*>(bytes.data()), &size,
                            reinterpret_cast<uint8_t*>(out.data()));
      out.resize(size);
      keys.push_back(key);
      data.push_back(std::move(out));
      sizes.push_back(bytes.size());
    }
    // The entries view into keys and data, so they are made only after both vectors have stopped
    // growing; an earlier view could dangle when a vector reallocates.
    for (std::size_t i = 0; i < keys.size(); ++i) entries.push_back({keys[i], data[i], sizes[i]});
    // No digests are listed, so any change to a policy served from a hand-made table comes from
    // nonces alone.
    table = {entries, {}, {}};
  }
  std::vector<std::string> keys, data;
  std::vector<std::size_t> sizes;
  std::vector<assets::EmbeddedFile> entries;
  assets::Table table;
  // A copy's entries and table would still point into the source object's vectors.
  HandTable(const HandTable&) = delete;
};

// Already in the normal "; "-separated form, so an unchanged policy can be compared with the
// served header as plain text.
const std::string kPolicy =
    "default-src 'self' webui:; script-src 'self'; style-src 'self' 'unsafe-inline' https://fonts.example; "
    "img-src 'self' data:";

TEST(Resolve, RequestPathsReachTheRightFileWithItsType) {
  Server server(assets::fixture_table(), kPolicy);
  struct Case {
    const char* path;
    const char* key;
    const char* type;
  };
  // Paths that match no key get the index page with status 200, not a 404, so the front end can
  // route them itself. This covers outdated script names and wrong letter case too. "/%C3%28"
  // decodes to a replacement character and "(", which is no key either.
  const Case cases[] = {
      {"", "/index.html", "text/html"},
      {"/", "/index.html", "text/html"},
      {"/index.html", "/index.html", "text/html"},
      {"/assets/index-BlMI_gkL.js", "/assets/index-BlMI_gkL.js", "text/javascript"},
      {"/assets/index-BlMI_gkL.js/", "/assets/index-BlMI_gkL.js", "text/javascript"},
      {"/assets/index-BlMI_gkL.js?v=2", "/assets/index-BlMI_gkL.js", "text/javascript"},
      {"/assets/index%2DDUS5M7BR.css", "/assets/index-DUS5M7BR.css", "text/css"},
      {"/assets/index%2dDUS5M7BR.css", "/assets/index-DUS5M7BR.css", "text/css"},
      {"assets/SettingsPage-DZQqTqui.js", "/assets/SettingsPage-DZQqTqui.js", "text/javascript"},
      {"/favicon.svg", "/favicon.svg", "image/svg+xml"},
      {"/platforms/indeed/config", "/index.html", "text/html"},
      {"/settings/ai-voice", "/index.html", "text/html"},
      {"/analytics", "/index.html", "text/html"},
      {"/analytics?tab=jobs", "/index.html", "text/html"},
      {"/analytics#top", "/index.html", "text/html"},
      {"/about", "/about.html", "text/html"},
      {"/about/", "/about.html", "text/html"},
      {"/docs", "/docs/index.html", "text/html"},
      {"/docs/", "/docs/index.html", "text/html"},
      {"/docs//", "/index.html", "text/html"},  // only one trailing slash is dropped
      {"/assets/index-Old1234.js", "/index.html", "text/html"},
      {"/ASSETS/index-BlMI_gkL.js", "/index.html", "text/html"},
      {"/%C3%28", "/index.html", "text/html"},
      {"/%", "/index.html", "text/html"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(server.resolve(c.path), c.key);
    Response r = server.serve(c.path);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.content_type, c.type);
    EXPECT_EQ(csp_of(r).has_value(), std::string(c.type) == "text/html");
    if (std::string(c.type) != "text/html") {
      // The key's leading slash is cut off because joining a path with an absolute one discards
      // the left side. Only files other than pages are compared here, since pages are rewritten
      // when embedded and served.
      EXPECT_EQ(r.body, read_file(kFixture / std::string(c.key).substr(1)));
      EXPECT_TRUE(r.headers.empty());
    }
  }
}

TEST(Serve, EachPageGetsFreshNoncesThatMatchItsOwnHeader) {
  // Uses the default random source; two equal eight-byte values are too unlikely to disturb the
  // test.
  Server server(assets::fixture_table(), kPolicy);
  const std::regex body_nonce("<style nonce=\"([0-9]+)\">");
  // [^;]* keeps the match inside style-src, and the ending requires the nonce to be that
  // directive's last source.
  const std::regex header_nonce("style-src [^;]* 'nonce-([0-9]+)'(;|$)");
  std::set<std::string> seen;
  for (int i = 0; i < 2; ++i) {
    Response r = server.serve("/");
    std::smatch in_body, in_header;
    ASSERT_TRUE(std::regex_search(r.body, in_body, body_nonce)) << r.body;
    // Kept in a named string because the match results point into it; regex_search does not accept
    // a temporary here.
    const std::string header = csp_of(r).value();
    ASSERT_TRUE(std::regex_search(header, in_header, header_nonce)) << header;
    EXPECT_EQ(in_body[1], in_header[1]);
    EXPECT_EQ(r.body.find("__SHELL_STYLE_NONCE__"), std::string::npos);
    seen.insert(in_body[1]);
  }
  EXPECT_EQ(seen.size(), 2u);
}

// The inline scripts of the fixture page, found without an HTML parser.
std::vector<std::string> inline_scripts(const std::string& html) {
  std::vector<std::string> out;
  const std::string open = "<script>", close = "</script>";
  // Matches only a bare "<script>", so tags with attributes, such as src, are passed over.
  for (std::size_t at = html.find(open); at != std::string::npos; at = html.find(open, at + 1)) {
    std::size_t start = at + open.size();
    std::string text = html.substr(start, html.find(close, start) - start);
    // Empty scripts are skipped because the build tool records no digest for them.
    if (!text.empty()) out.push_back(text);
  }
  return out;
}

TEST(Serve, IndexPolicyListsEveryScriptDigestAndOneStyleNonce) {
  Server server(assets::fixture_table(), kPolicy, counting_nonces(7));
  Response r = server.serve("/");
  const auto got = directives(csp_of(r).value());
  const auto configured = directives(kPolicy);

  std::string script_src = "'self'";
  // Follows the table's file order, in which "SettingsPage" precedes "index" because uppercase
  // letters sort before lowercase. The page's inline digests come after these, in document order.
  for (const char* js : {"assets/SettingsPage-DZQqTqui.js", "assets/index-BlMI_gkL.js"})
    script_src += " " + digest_of(read_file(kFixture / js));
  const auto inline_texts = inline_scripts(read_file(kFixture / "index.html"));
  ASSERT_EQ(inline_texts.size(), 2u);
  for (const auto& text : inline_texts) script_src += " " + digest_of(text);

  EXPECT_EQ(got.at("script-src"), script_src);
  EXPECT_EQ(got.at("style-src"), configured.at("style-src") + " 'nonce-7'");
  // Style attributes keep the configured 'unsafe-inline', which the nonce
  // would otherwise switch off.
  EXPECT_EQ(got.at("style-src-attr"), "'unsafe-inline'");
  // The one extra directive is style-src-attr: four configured, five served.
  EXPECT_EQ(got.size(), configured.size() + 1);
  for (const auto& [name, sources] : configured) {
    if (name != "script-src" && name != "style-src") {
      EXPECT_EQ(got.at(name), sources) << name;
    }
  }
  // The page is the fixture with only the style nonce added.
  std::string expected = read_file(kFixture / "index.html");
  expected.replace(expected.find("<style>"), 7, "<style nonce=\"7\">");
  EXPECT_EQ(r.body, expected);
}

TEST(Serve, EachPageCarriesOnlyItsOwnInlineDigests) {
  Server server(assets::fixture_table(), kPolicy, counting_nonces(100));
  // Both script files are listed on each page, whether or not the page loads them.
  const std::string every = digest_of(read_file(kFixture / "assets/SettingsPage-DZQqTqui.js")) + " " +
                            digest_of(read_file(kFixture / "assets/index-BlMI_gkL.js"));

  Response about = server.serve("/about");
  EXPECT_EQ(directives(csp_of(about).value()).at("script-src"),
            "'self' " + every + " " + digest_of("window.aboutPage = 1;"));
  // The build inserts the attribute right after the tag name and leaves the other bytes alone, so
  // the uppercase tag and its media attribute survive. This first request takes nonce 100, which
  // leaves 101 for the docs page.
  EXPECT_NE(about.body.find("<STYLE nonce=\"100\" media=\"screen\">"), std::string::npos) << about.body;

  // An existing nonce attribute is replaced, not duplicated.
  Response docs = server.serve("/docs/");
  EXPECT_EQ(directives(csp_of(docs).value()).at("script-src"), "'self' " + every);
  EXPECT_NE(docs.body.find("<style nonce=\"101\">"), std::string::npos) << docs.body;
  EXPECT_EQ(docs.body.find("stale"), std::string::npos);
}

TEST(Serve, PolicyIsRebuiltAroundMissingDirectivesAndBothMarkers) {
  HandTable t(Files{{"/index.html",
                "<script nonce=\"__SHELL_SCRIPT_NONCE__\">a()</script><script nonce=\"__SHELL_SCRIPT_NONCE__\">b()"
                "</script><style nonce=\"__SHELL_STYLE_NONCE__\"></style>\xff"}});
  Server server(t.table, "default-src 'none' ;;  img-src   data: ", counting_nonces(1));
  Response r = server.serve("/");
  // Empty directives and surplus spaces vanish, and the missing script-src and style-src are
  // created from 'self'. Each marker takes its own nonce, scripts before styles: 1 and 2, then 3.
  EXPECT_EQ(csp_of(r).value(),
            "default-src 'none'; img-src data:; script-src 'self' 'nonce-1' 'nonce-2'; style-src 'self' 'nonce-3'");
  // The stray 0xFF byte is not valid UTF-8 and comes out as U+FFFD.
  EXPECT_EQ(r.body,
            "<script nonce=\"1\">a()</script><script nonce=\"2\">b()</script><style nonce=\"3\"></style>\xEF\xBF\xBD");
}

TEST(Serve, PageWithoutNoncesOrDigestsKeepsThePolicy) {
  HandTable t(Files{{"/index.html", "<p>plain</p>"}, {"/styled.html", "<style nonce=\"__SHELL_STYLE_NONCE__\"></style>"}});
  Server server(t.table, kPolicy, counting_nonces(5));
  EXPECT_EQ(csp_of(server.serve("/")).value(), kPolicy);
  // A policy that already rules style attributes keeps its own rule.
  Server own_rule(t.table, kPolicy + "; style-src-attr 'none'", counting_nonces(5));
  // Since directives keeps the last of a repeated name, a second style-src-attr appended by the
  // server would show up here as a different value.
  EXPECT_EQ(directives(csp_of(own_rule.serve("/styled")).value()).at("style-src-attr"), "'none'");
}

TEST(Serve, DamagedEntryIsAnErrorNotACrash) {
  HandTable t(Files{{"/index.html", "<p>ok</p>"}, {"/app.js", "x"}});
  // Index 0 is "/app.js", because the map sorts it before "/index.html".
  t.data[0] = "not brotli at all";
  // The entry's view still has the old address and length, so it must be taken again after the
  // string changes.
  t.entries[0].data = t.data[0];
  Server server(t.table, kPolicy);
  EXPECT_EQ(server.serve("/app.js").status, 500);
  EXPECT_EQ(server.serve("/index.html").status, 200);
}

TEST(Text, PercentDecodingAndUtf8Repair) {
  const std::string fffd = "\xEF\xBF\xBD";
  struct Case {
    std::string in, out;
  };
  // Malformed escapes stay as written. Invalid UTF-8 is replaced per maximal valid prefix: E2 82
  // is the start of a real character and gives one U+FFFD, while E0 cannot be followed by 80, so
  // E0 80 80 gives three. F5 lies above the highest lead byte, F4.
  const Case cases[] = {
      {"/a%2Db%2db", "/a-b-b"},
      {"%C3%A9t%C3%A9", "\xC3\xA9t\xC3\xA9"},
      {"%zz%4", "%zz%4"},
      {"%", "%"},
      {"%C3%28", fffd + "("},
      {"%E0%80%80", fffd + fffd + fffd},
      {"%E2%82", fffd},
      {"%F5x", fffd + "x"},
      {"%ED%A0%80", fffd + fffd + fffd},  // surrogate
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(assets::percent_decode_lossy(c.in), c.out) << c.in;
  }
}

TEST(Policy, ConfiguredPolicyHasTheSixDirectivesInOrder) {
  const std::string& p = assets::content_security_policy();
  std::vector<std::string> names;
  // Split by hand because directives would sort the names and hide both order and repeats.
  for (std::size_t from = 0;;) {
    std::size_t semi = p.find("; ", from);
    std::string d = p.substr(from, semi == std::string::npos ? std::string::npos : semi - from);
    names.push_back(d.substr(0, d.find(' ')));
    if (semi == std::string::npos) break;
    from = semi + 2;
  }
  EXPECT_EQ(names, (std::vector<std::string>{"default-src", "script-src", "style-src", "font-src", "img-src",
                                             "connect-src"}));
  EXPECT_EQ(directives(p).at("script-src"), "'self'");
  EXPECT_EQ(directives(p).at("default-src"), "'self' webui: ipc: http://ipc.localhost data:");
  EXPECT_EQ(directives(p).at("img-src"), "'self' data: blob: webui:");
}

// The table compiled into the program is whole: every entry decodes, and every
// script's digest is listed.
TEST(EmbeddedTable, IsCompleteAndConsistent) {
  const assets::Table& table = assets::embedded_table();
  Server server(table, assets::content_security_policy());
  std::set<std::string> script_digests;
  for (std::size_t i = 0; i < table.files.size(); ++i) {
    const std::string key(table.files[i].key);
    SCOPED_TRACE(key);
    // Strictly less, so this proves the keys unique as well as sorted.
    if (i > 0) {
      EXPECT_LT(table.files[i - 1].key, table.files[i].key);
    }
    auto bytes = server.lookup(key);
    ASSERT_TRUE(bytes.has_value());
    EXPECT_EQ(bytes->size(), table.files[i].size);
    if (key.ends_with(".js")) script_digests.insert(digest_of(std::string(*bytes)));
  }
  // Compared as sets because two script files with identical bytes list the same digest twice.
  EXPECT_EQ(std::set<std::string>(table.every_page_digests.begin(), table.every_page_digests.end()),
            script_digests);
  // Goes through the free function, so the program's own server is exercised and not just the
  // local one.
  Response index = assets::serve("/");
  EXPECT_EQ(index.content_type, "text/html");
  EXPECT_TRUE(csp_of(index).has_value());
  EXPECT_TRUE(server.lookup("/index.html").has_value());
}

}  // namespace
