#include "assets/assets.h"

#include <brotli/decode.h>
#include <sodium.h>

#include <algorithm>
#include <mutex>
#include <stdexcept>

#include "build_config.h"
#include "platform/utf8.h"

namespace assets {

namespace {

constexpr std::string_view kScriptNonce = "__SHELL_SCRIPT_NONCE__";
constexpr std::string_view kStyleNonce = "__SHELL_STYLE_NONCE__";

bool ends_with(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::uint64_t random_nonce() {
  std::uint64_t n = 0;
  randombytes_buf(&n, sizeof n);
  return n;
}

// Replaces each occurrence of `marker` with its own fresh nonce.
void fill_nonces(std::string& text, std::string_view marker, const Server::NonceSource& next,
                 std::vector<std::uint64_t>& made) {
  std::string out;
  std::size_t from = 0;
  for (std::size_t at; (at = text.find(marker, from)) != std::string::npos; from = at + marker.size()) {
    if (out.empty()) out.reserve(text.size());
    out.append(text, from, at - from);
    made.push_back(next());
    out += std::to_string(made.back());
  }
  if (made.empty()) return;
  out.append(text, from, std::string::npos);
  text = std::move(out);
}

struct Directive {
  std::string name;
  std::vector<std::string> sources;
};

std::vector<Directive> parse_policy(std::string_view policy) {
  std::vector<Directive> out;
  auto is_blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; };
  while (!policy.empty()) {
    std::size_t semi = policy.find(';');
    std::string_view part = policy.substr(0, semi);
    policy = semi == std::string_view::npos ? std::string_view{} : policy.substr(semi + 1);
    std::vector<std::string> words;
    for (std::size_t i = 0; i < part.size();) {
      while (i < part.size() && is_blank(part[i])) ++i;
      std::size_t j = i;
      while (j < part.size() && !is_blank(part[j])) ++j;
      if (j > i) words.emplace_back(part.substr(i, j - i));
      i = j;
    }
    if (words.empty()) continue;
    Directive d{words.front(), {}};
    d.sources.assign(words.begin() + 1, words.end());
    out.push_back(std::move(d));
  }
  return out;
}

void add_sources(std::vector<Directive>& policy, const std::string& name, const std::vector<std::uint64_t>& nonces,
                 const std::vector<std::string>& digests) {
  if (nonces.empty() && digests.empty()) return;
  auto it = std::find_if(policy.begin(), policy.end(), [&](const Directive& d) { return d.name == name; });
  if (it == policy.end()) {
    policy.push_back({name, {}});
    it = policy.end() - 1;
  }
  auto& src = it->sources;
  if (std::find(src.begin(), src.end(), "'self'") == src.end()) src.push_back("'self'");
  for (std::uint64_t n : nonces) src.push_back("'nonce-" + std::to_string(n) + "'");
  src.insert(src.end(), digests.begin(), digests.end());
}

// A nonce in style-src makes browsers ignore its 'unsafe-inline', which also
// blocks style attributes in markup (chart tooltips write them). Attributes
// keep the configured 'unsafe-inline' through their own directive.
void keep_inline_style_attributes(std::vector<Directive>& policy, const std::vector<std::uint64_t>& style_nonces) {
  if (style_nonces.empty()) return;
  auto has = [&](const char* name) {
    return std::find_if(policy.begin(), policy.end(), [&](const Directive& d) { return d.name == name; });
  };
  auto style = has("style-src");
  if (style == policy.end() || has("style-src-attr") != policy.end()) return;
  const auto& src = style->sources;
  if (std::find(src.begin(), src.end(), "'unsafe-inline'") == src.end()) return;
  policy.push_back({"style-src-attr", {"'unsafe-inline'"}});
}

std::string write_policy(const std::vector<Directive>& policy) {
  std::string out;
  for (const Directive& d : policy) {
    if (!out.empty()) out += "; ";
    out += d.name;
    for (const std::string& s : d.sources) out += ' ' + s;
  }
  return out;
}

const EmbeddedFile* find_file(const Table& table, std::string_view key) {
  auto it = std::lower_bound(table.files.begin(), table.files.end(), key,
                             [](const EmbeddedFile& f, std::string_view k) { return f.key < k; });
  return it != table.files.end() && it->key == key ? &*it : nullptr;
}

}  // namespace

std::string percent_decode_lossy(std::string_view s) {
  std::string bytes;
  bytes.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size() && hex_value(s[i + 1]) >= 0 && hex_value(s[i + 2]) >= 0) {
      bytes += static_cast<char>(hex_value(s[i + 1]) * 16 + hex_value(s[i + 2]));
      i += 2;
    } else {
      bytes += s[i];
    }
  }
  return platform::utf8_lossy(bytes);
}

std::string_view content_type_for(std::string_view key) {
  static constexpr std::pair<std::string_view, std::string_view> kTypes[] = {
      {".html", "text/html"},        {".js", "text/javascript"},  {".mjs", "text/javascript"},
      {".css", "text/css"},          {".svg", "image/svg+xml"},   {".json", "application/json"},
      {".map", "application/json"},  {".png", "image/png"},       {".jpg", "image/jpeg"},
      {".jpeg", "image/jpeg"},       {".gif", "image/gif"},       {".webp", "image/webp"},
      {".ico", "image/x-icon"},      {".woff2", "font/woff2"},    {".woff", "font/woff"},
      {".ttf", "font/ttf"},          {".txt", "text/plain"},      {".wasm", "application/wasm"},
  };
  for (const auto& [ext, type] : kTypes)
    if (ends_with(key, ext)) return type;
  return "application/octet-stream";
}

struct Server::Cache {
  struct Slot {
    std::once_flag once;
    std::string bytes;
    bool ok = false;
  };
  explicit Cache(std::size_t n) : slots(new Slot[n]) {}
  std::unique_ptr<Slot[]> slots;
};

Server::Server(const Table& table, std::string policy, NonceSource nonce)
    : table_(table), policy_(std::move(policy)), nonce_(std::move(nonce)),
      cache_(std::make_unique<Cache>(table.files.size())) {
  if (!nonce_) {
    if (sodium_init() < 0) throw std::runtime_error("libsodium failed to initialise");
    nonce_ = random_nonce;
  }
}

Server::~Server() = default;

std::optional<std::string_view> Server::lookup(std::string_view key) const {
  const EmbeddedFile* it = find_file(table_, key);
  if (!it) return std::nullopt;
  Cache::Slot& slot = cache_->slots[static_cast<std::size_t>(it - table_.files.data())];
  std::call_once(slot.once, [&] {
    slot.bytes.resize(it->size);
    std::size_t size = it->size;
    const auto rc = BrotliDecoderDecompress(it->data.size(), reinterpret_cast<const std::uint8_t*>(it->data.data()),
                                            &size, reinterpret_cast<std::uint8_t*>(slot.bytes.data()));
    slot.ok = rc == BROTLI_DECODER_RESULT_SUCCESS && size == it->size;
    if (!slot.ok) slot.bytes.clear();
  });
  if (!slot.ok) return std::nullopt;
  return std::string_view(slot.bytes);
}

std::vector<std::string> Server::digests(std::string_view key) const {
  std::vector<std::string> out(table_.every_page_digests.begin(), table_.every_page_digests.end());
  for (const PageDigests& page : table_.pages)
    if (page.key == key) out.insert(out.end(), page.digests.begin(), page.digests.end());
  return out;
}

std::string Server::resolve(std::string_view path_and_query) const {
  std::string_view path = path_and_query.substr(0, path_and_query.find_first_of("?#"));
  if (!path.empty() && path.back() == '/') path.remove_suffix(1);
  std::string name = percent_decode_lossy(path);
  if (name.empty())
    name = "index.html";
  else if (name.front() == '/')
    name.erase(0, 1);
  for (std::string key : {"/" + name, "/" + name + ".html", "/" + name + "/index.html"})
    if (find_file(table_, key)) return key;
  return "/index.html";
}

Response Server::serve(std::string_view path_and_query) const {
  const std::string key = resolve(path_and_query);
  Response r;
  const auto bytes = lookup(key);
  if (!bytes) {
    r.status = 500;
    r.content_type = "text/plain";
    r.body = "The embedded file " + key + " is damaged.";
    return r;
  }
  r.content_type = content_type_for(key);
  if (!ends_with(key, ".html") || policy_.empty()) {
    r.body.assign(bytes->data(), bytes->size());
    return r;
  }
  std::string text = platform::utf8_lossy(*bytes);
  std::vector<std::uint64_t> script_nonces, style_nonces;
  fill_nonces(text, kScriptNonce, nonce_, script_nonces);
  fill_nonces(text, kStyleNonce, nonce_, style_nonces);
  auto policy = parse_policy(policy_);
  add_sources(policy, "script-src", script_nonces, digests(key));
  add_sources(policy, "style-src", style_nonces, {});
  keep_inline_style_attributes(policy, style_nonces);
  r.headers.emplace_back("Content-Security-Policy", write_policy(policy));
  r.body = std::move(text);
  return r;
}

const std::string& content_security_policy() {
  static const std::string policy = [] {
    using namespace build_config;
    std::string p;
    p += "default-src 'self' webui: ipc: http://ipc.localhost data:; ";
    p += "script-src 'self'; ";
    p += std::string("style-src 'self' 'unsafe-inline' ") + kFontCssOrigin + "; ";
    p += std::string("font-src 'self' data: ") + kFontFileOrigin + "; ";
    p += "img-src 'self' data: blob: webui:; ";
    p += "connect-src 'self' webui: ipc: http://ipc.localhost http://127.0.0.1:* ws://127.0.0.1:* "
         "http://localhost:* ws://localhost:*";
    for (const char* origin : {kSupportWorkerOrigin, kApiOrigin, kTelemetryOrigin, kSupportOrigin, kSiteOrigin})
      p += std::string(" ") + origin;
    return p;
  }();
  return policy;
}

Response serve(std::string_view path_and_query) {
  static const Server server(embedded_table(), content_security_policy());
  return server.serve(path_and_query);
}

}  // namespace assets
