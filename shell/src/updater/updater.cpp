/*
 * Finds, downloads and authenticates a program update. check fetches the manifest, compares its
 * version with the running one and returns this platform's entry only when it is newer. download
 * then fetches the file that entry names and hands out the bytes only after verify has accepted
 * them against the configured key and the announced version. Both go through fetch, which applies
 * the URL rule and a size limit and holds the whole body in memory. Failures travel as Outcome
 * error texts, but a failed libsodium start throws.
 */
#include "updater/updater.h"

#include <curl/curl.h>
#include <sodium.h>

#include <algorithm>
#include <charconv>
#include <memory>
#include <mutex>
#include <vector>

namespace updater {

namespace {

// Empty pieces are kept, which callers rely on to detect malformed input: "a..b" gives "a", "" and
// "b", and an empty string gives one empty piece. The pieces are views, so the text passed in must
// outlive them.
std::vector<std::string_view> split(std::string_view s, char sep) {
  std::vector<std::string_view> out;
  for (std::size_t from = 0;;) {
    std::size_t at = s.find(sep, from);
    out.push_back(s.substr(from, at == std::string_view::npos ? std::string_view::npos : at - from));
    if (at == std::string_view::npos) return out;
    from = at + 1;
  }
}

bool all_digits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The digit check refuses empty text, signs and spaces; from_chars then catches overflow, so
// 18446744073709551616 gives nullopt instead of wrapping.
std::optional<std::uint64_t> number(std::string_view s) {
  std::uint64_t v = 0;
  if (!all_digits(s)) return std::nullopt;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return v;
}

std::optional<std::string> base64_decode(std::string_view text) {
  std::string out(text.size(), '\0');
  std::size_t len = 0;
  // Decoded bytes never outnumber the Base64 characters, so a buffer of the text's size is enough
  // and is cut to len afterwards. Whitespace is skipped. With no end pointer given, libsodium
  // fails on trailing characters it cannot decode instead of stopping there.
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(), text.size(),
                        " \r\n\t", &len, nullptr, sodium_base64_VARIANT_ORIGINAL) != 0)
    return std::nullopt;
  out.resize(len);
  return out;
}

void ensure_init() {
  static std::once_flag once;
  // A throw from the lambda leaves the flag unset, so the next call tries again. Once it has
  // succeeded, later calls return at once, from whichever thread they come.
  std::call_once(once, [] {
    if (sodium_init() < 0) throw std::runtime_error("libsodium failed to initialise");
    curl_global_init(CURL_GLOBAL_DEFAULT);
  });
}

std::string lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// State of one transfer, shared by fetch and curl's write callback. It must stay in place until
// curl_easy_perform returns, because curl holds a raw pointer to it.
struct Fetch {
  std::string body;
  std::uint64_t limit;
  bool over_limit = false;
  bool started = false;
  CURL* curl = nullptr;
  const Progress* progress = nullptr;

  // Reports the start once, from the first body chunk or from fetch when the body was empty. By
  // then the headers are in, so the length is known if the server sent one; curl gives -1
  // otherwise, which becomes nullopt.
  void start() {
    if (started) return;
    started = true;
    if (!progress || !progress->started) return;
    curl_off_t length = -1;
    curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    progress->started(length >= 0 ? std::optional<std::uint64_t>(static_cast<std::uint64_t>(length))
                                  : std::nullopt);
  }

  static std::size_t on_data(char* data, std::size_t size, std::size_t count, void* self_ptr) {
    auto* self = static_cast<Fetch*>(self_ptr);
    const std::size_t n = size * count;
    // Checked before appending, so the body never grows past the limit; exactly limit bytes still
    // pass. Returning 0 for a non-empty chunk makes curl abort, and over_limit tells fetch why.
    if (self->body.size() + n > self->limit) {
      self->over_limit = true;
      return 0;
    }
    self->start();
    self->body.append(data, n);
    if (self->progress && self->progress->chunk) self->progress->chunk(n);
    return n;
  }
};

Outcome<std::string> fetch(const std::string& url, const Config& config, std::uint64_t limit,
                           const Progress* progress) {
  ensure_init();
  if (!url_allowed(url)) return Outcome<std::string>::fail("refusing to fetch " + url + ": only HTTPS is allowed");
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
  if (!curl) return Outcome<std::string>::fail("could not start an HTTP request");
  Fetch f{{}, limit, false, false, curl.get(), progress};
  char error[CURL_ERROR_SIZE] = "";
  const std::string agent = std::string("Corvane/") + config.current_version;
  CURL* c = curl.get();
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  // Plain HTTP is open for the first request only because url_allowed has already narrowed it to
  // loopback hosts. Redirects do not pass through url_allowed, so they are held to HTTPS here.
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 30L);
  curl_easy_setopt(c, CURLOPT_TIMEOUT, config.timeout_seconds);
  // Keeps curl from using signals for timeouts, which would be unsafe when fetch runs on a worker
  // thread.
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_USERAGENT, agent.c_str());
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &Fetch::on_data);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &f);
  const CURLcode rc = curl_easy_perform(c);
  // Must come before the rc checks: the abort from on_data also shows up as a curl write error,
  // whose text would hide the real cause.
  if (f.over_limit) return Outcome<std::string>::fail(url + " is larger than " + std::to_string(limit) + " bytes");
  if (rc == CURLE_PARTIAL_FILE) return Outcome<std::string>::fail("the download of " + url + " was cut short");
  if (rc != CURLE_OK)
    return Outcome<std::string>::fail("could not fetch " + url + ": " + (*error ? error : curl_easy_strerror(rc)));
  long status = 0;
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
  // curl counts a 404 with a body as a successful transfer, so the status is tested here. Such a
  // body has already gone through on_data, which means progress can be reported for a fetch that
  // then fails.
  if (status < 200 || status >= 300)
    return Outcome<std::string>::fail("could not fetch " + url + ": the server answered " + std::to_string(status));
  f.start();
  return Outcome<std::string>{std::move(f.body), {}};
}

}  // namespace

// Strips from the outside in: the leading v, then build metadata, then the pre-release.
// "v1.2.3-beta.1+build" becomes 1, 2, 3 and "beta.1". Build metadata goes first because it may
// contain a dash: "1.0.0+a-b" has no pre-release.
std::optional<Version> Version::parse(std::string_view text) {
  if (!text.empty() && (text.front() == 'v' || text.front() == 'V')) text.remove_prefix(1);
  text = text.substr(0, text.find('+'));
  Version v;
  const std::size_t dash = text.find('-');
  if (dash != std::string_view::npos) {
    v.pre = std::string(text.substr(dash + 1));
    text = text.substr(0, dash);
    // An empty pre means a release to compare, so "1.2.3-" has to be refused here; split turns its
    // empty tail into one empty identifier.
    for (auto id : split(v.pre, '.'))
      if (id.empty()) return std::nullopt;
  }
  const auto parts = split(text, '.');
  if (parts.size() != 3) return std::nullopt;
  auto ma = number(parts[0]), mi = number(parts[1]), pa = number(parts[2]);
  if (!ma || !mi || !pa) return std::nullopt;
  v.major = *ma;
  v.minor = *mi;
  v.patch = *pa;
  return v;
}

int Version::compare(const Version& o) const {
  auto cmp = [](auto a, auto b) { return a < b ? -1 : a > b ? 1 : 0; };
  if (int c = cmp(major, o.major)) return c;
  if (int c = cmp(minor, o.minor)) return c;
  if (int c = cmp(patch, o.patch)) return c;
  // The flags are compared as booleans: for 1.0.0 against 1.0.0-rc.1 this is cmp(true, false),
  // which is 1. Two releases give 0.
  if (pre.empty() || o.pre.empty()) return cmp(pre.empty(), o.pre.empty());  // a release sorts after its pre-releases
  const auto a = split(pre, '.'), b = split(o.pre, '.');
  for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
    const bool an = all_digits(a[i]), bn = all_digits(b[i]);
    // Numeric identifiers are compared by length and then as text, so no value can overflow: "11"
    // beats "2" because it has two digits. A numeric identifier sorts before a textual one, so
    // alpha.1 comes before alpha.beta.
    if (an && bn) {
      if (int c = cmp(a[i].size(), b[i].size())) return c;  // no leading zeros: longer is larger
      if (int c = cmp(a[i], b[i])) return c;
    } else if (an != bn) {
      return an ? -1 : 1;
    } else if (int c = cmp(a[i], b[i])) {
      return c;
    }
  }
  // All shared identifiers were equal, so the longer list wins: alpha sorts before alpha.1.
  return cmp(a.size(), b.size());
}

std::string platform_key() {
#if defined(__x86_64__)
  const char* arch = "x86_64";
#elif defined(__aarch64__)
  const char* arch = "aarch64";
#elif defined(__i386__)
  const char* arch = "i686";
#else
  const char* arch = "unknown";
#endif
#if defined(_WIN32)
  const char* os = "windows-";
#else
  const char* os = "linux-";
#endif
  return os + std::string(arch);
}

// Uses curl's own URL parser, so the host judged here is the one curl will contact. The whole host
// is compared, not a prefix, which keeps out names such as 127.0.0.1.example. Text without a
// scheme fails to parse and is refused.
bool url_allowed(std::string_view url) {
  std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> h(curl_url(), curl_url_cleanup);
  if (!h || curl_url_set(h.get(), CURLUPART_URL, std::string(url).c_str(), 0) != CURLUE_OK) return false;
  char* scheme = nullptr;
  char* host = nullptr;
  curl_url_get(h.get(), CURLUPART_SCHEME, &scheme, 0);
  curl_url_get(h.get(), CURLUPART_HOST, &host, 0);
  // Copied before the curl strings are freed. A part that could not be read stays null and becomes
  // an empty string, which matches no rule below.
  const std::string s = scheme ? lower(scheme) : "", hst = host ? lower(host) : "";
  curl_free(scheme);
  curl_free(host);
  if (s == "https") return !hst.empty();
  return s == "http" && (hst == "127.0.0.1" || hst == "localhost" || hst == "[::1]");
}

Outcome<Manifest> parse_manifest(std::string_view text, const std::string& platform) {
  using R = Outcome<Manifest>;
  Manifest m;
  // With exceptions turned off, bad JSON yields a discarded value that the next line tests.
  m.raw = Json::parse(text, nullptr, false);
  if (m.raw.is_discarded() || !m.raw.is_object()) return R::fail("the update manifest is not a JSON object");
  auto str = [&](const Json& obj, const char* key) -> std::optional<std::string> {
    auto it = obj.find(key);
    if (it == obj.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
  };
  auto version = str(m.raw, "version");
  if (!version || version->empty()) return R::fail("the update manifest was missing a version number");
  m.version = *version;
  if (m.version.front() == 'v' || m.version.front() == 'V') m.version.erase(0, 1);
  if (!Version::parse(m.version)) return R::fail("the update manifest's version \"" + *version + "\" is not valid");
  m.notes = str(m.raw, "notes");
  m.pub_date = str(m.raw, "pub_date");
  auto platforms = m.raw.find("platforms");
  // contains must come before the index operator, which on this non-const object would insert a
  // null entry for a missing platform.
  if (platforms == m.raw.end() || !platforms->is_object() || !platforms->contains(platform) ||
      !(*platforms)[platform].is_object())
    return R::fail("the update manifest has no download for " + platform);
  const Json& entry = (*platforms)[platform];
  auto url = str(entry, "url");
  auto signature = str(entry, "signature");
  if (!url || url->empty()) return R::fail("the update manifest has no download URL for " + platform);
  if (!signature || signature->empty()) return R::fail("the update manifest has no signature for " + platform);
  // The URL is only known to be non-empty at this point; fetch applies url_allowed when the
  // download starts.
  m.url = *url;
  m.signature = *signature;
  return R{std::move(m), {}};
}

// Each stage relies on the one before: decode the key, decode the signature file, match the key
// ids, check the file's signature, check the trusted comment's signature, and only then read the
// version out of that comment.
Outcome<std::string> verify(std::string_view data, std::string_view signature_b64, std::string_view pubkey_b64,
                            std::string_view expected_version) {
  using R = Outcome<std::string>;
  ensure_init();
  // Public key: "untrusted comment: ...\n" + Base64("Ed" || key id || key).
  const auto key_file = base64_decode(pubkey_b64);
  if (!key_file) return R::fail("the update public key is not valid Base64");
  const auto key_lines = split(*key_file, '\n');
  if (key_lines.size() < 2) return R::fail("the update public key is malformed");
  const auto key = base64_decode(key_lines[1]);
  // The decoded line holds 2 bytes of algorithm, 8 of key id and 32 of key, 42 in all. The exact
  // size check is what keeps the fixed offsets used below in bounds.
  if (!key || key->size() != 2 + 8 + crypto_sign_PUBLICKEYBYTES || key->compare(0, 2, "Ed") != 0)
    return R::fail("the update public key is malformed");

  // Signature file: untrusted comment, signature line, trusted comment, global signature.
  const auto sig_file = base64_decode(signature_b64);
  if (!sig_file) return R::fail("the update signature is not valid Base64");
  const auto lines = split(*sig_file, '\n');
  // More than four lines are accepted, since a final newline makes split return an extra empty
  // piece.
  if (lines.size() < 4 || lines[0].rfind("untrusted comment: ", 0) != 0)
    return R::fail("the update signature is malformed");
  const auto sig = base64_decode(lines[1]);
  if (!sig || sig->size() != 2 + 8 + crypto_sign_BYTES) return R::fail("the update signature is malformed");
  const std::string alg = sig->substr(0, 2);
  if (alg != "Ed" && alg != "ED") return R::fail("the update signature uses an unknown algorithm");
  // Key ids only pick out the better error message; the signature check below is what proves the
  // key.
  if (sig->compare(2, 8, *key, 2, 8) != 0) return R::fail("the update was signed with a different key");

  const auto* pk = reinterpret_cast<const unsigned char*>(key->data() + 10);
  const auto* sig_bytes = reinterpret_cast<const unsigned char*>(sig->data() + 10);
  int ok;
  // "ED" signs the 64-byte BLAKE2b hash of the file, "Ed" the file's bytes themselves. The hash
  // length has to stay at 64, or prehashed signatures stop matching.
  if (alg == "ED") {
    unsigned char hash[crypto_generichash_BYTES_MAX];
    crypto_generichash(hash, sizeof hash, reinterpret_cast<const unsigned char*>(data.data()), data.size(),
                       nullptr, 0);
    ok = crypto_sign_verify_detached(sig_bytes, hash, sizeof hash, pk);
  } else {
    ok = crypto_sign_verify_detached(sig_bytes, reinterpret_cast<const unsigned char*>(data.data()), data.size(),
                                     pk);
  }
  if (ok != 0) return R::fail("the update's signature does not match its file");

  constexpr std::string_view kTrusted = "trusted comment: ";
  if (lines[2].substr(0, kTrusted.size()) != kTrusted) return R::fail("the update signature is malformed");
  const std::string comment(lines[2].substr(kTrusted.size()));
  const auto global = base64_decode(lines[3]);
  if (!global || global->size() != crypto_sign_BYTES) return R::fail("the update signature is malformed");
  // The global signature covers the 64 signature bytes followed by the comment without its prefix.
  // That ties the comment to this file, so one taken from another release does not verify.
  std::string signed_comment = sig->substr(10) + comment;
  if (crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(global->data()),
                                  reinterpret_cast<const unsigned char*>(signed_comment.data()),
                                  signed_comment.size(), pk) != 0)
    return R::fail("the update signature's trusted comment was altered");

  // Fields are split at tabs and then at spaces, and the last "version:" word wins.
  // "timestamp:1\tversion:0.1.102" gives "0.1.102".
  std::optional<std::string> signed_version;
  for (auto field : split(comment, '\t'))
    for (auto word : split(field, ' '))
      if (word.rfind("version:", 0) == 0) signed_version = std::string(word.substr(8));
  if (!signed_version) return R::fail("the update signature does not name a version");
  std::string expected(expected_version);
  if (!expected.empty() && (expected.front() == 'v' || expected.front() == 'V')) expected.erase(0, 1);
  if (!signed_version->empty() && (signed_version->front() == 'v' || signed_version->front() == 'V'))
    signed_version->erase(0, 1);
  // Stops a genuinely signed older file from being announced under a newer number. The match is on
  // text after dropping one leading v, so "0.1.102+a" and "0.1.102" differ here although compare
  // calls them equal.
  if (*signed_version != expected)
    return R::fail("the update is signed as version " + *signed_version + ", not " + expected);
  return R{comment, {}};
}

Outcome<std::optional<Manifest>> check(const Config& config) {
  using R = Outcome<std::optional<Manifest>>;
  if (config.endpoint.empty()) return R::fail("no update endpoint is configured");
  if (config.pubkey.empty()) return R::fail("no update public key is configured");
  const auto current = Version::parse(config.current_version);
  if (!current) return R::fail("the running version \"" + config.current_version + "\" is not valid");
  // The manifest may be at most 1048576 bytes, and its transfer reports no progress.
  auto text = fetch(config.endpoint, config, 1 << 20, nullptr);
  if (!text) return R::fail(text.error);
  // Only a newer version needs a download for this platform.
  const Json raw = Json::parse(*text.value, nullptr, false);
  // Only a readable version that is not newer ends the check here. Everything else, bad JSON
  // included, falls through to parse_manifest, which supplies the error text.
  if (raw.is_object() && raw.contains("version") && raw["version"].is_string()) {
    if (auto announced = Version::parse(raw["version"].get<std::string>()); announced && announced->compare(*current) <= 0)
      return R{std::optional<Manifest>(), {}};
  }
  auto manifest = parse_manifest(*text.value, config.platform);
  if (!manifest) return R::fail(manifest.error);
  return R{std::optional<Manifest>(std::move(*manifest.value)), {}};
}

Outcome<std::string> download(const Config& config, const Manifest& update, const Progress& progress) {
  auto bytes = fetch(update.url, config, config.max_download, &progress);
  if (!bytes) return bytes;
  if (bytes.value->empty()) return Outcome<std::string>::fail("the update download was empty");
  // Passing the manifest's version ties the file to what check announced. finished fires only
  // after this succeeds, so it means verified, not just received.
  auto verified = verify(*bytes.value, update.signature, config.pubkey, update.version);
  if (!verified) return Outcome<std::string>::fail(verified.error);
  if (progress.finished) progress.finished();
  return bytes;
}

}  // namespace updater
