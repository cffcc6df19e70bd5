// The embedded front-end files and how the custom scheme serves them.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "assets/table.h"

namespace assets {

struct Response {
  int status = 200;
  std::string content_type;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
};

// Answers a request for the embedded files. `path_and_query` is the request
// URL's path with its query, as requested: "/", "/assets/index-3f2a.js",
// "/jobs?tab=all".
Response serve(std::string_view path_and_query);

// The pages' configured content-security policy, before the per-response
// nonces and digests are added.
const std::string& content_security_policy();

// Serves one table under one policy. Decompressed files are kept in memory
// after their first request. Thread-safe.
class Server {
 public:
  using NonceSource = std::function<std::uint64_t()>;

  // `nonce` defaults to eight bytes from the system's random source.
  Server(const Table& table, std::string policy, NonceSource nonce = {});
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  Response serve(std::string_view path_and_query) const;

  // The key a request path resolves to (always one the table holds).
  std::string resolve(std::string_view path_and_query) const;
  // The decompressed bytes of `key`, or nothing.
  std::optional<std::string_view> lookup(std::string_view key) const;
  // The every-page digests followed by the page's own.
  std::vector<std::string> digests(std::string_view key) const;

 private:
  struct Cache;
  const Table& table_;
  std::string policy_;
  NonceSource nonce_;
  std::unique_ptr<Cache> cache_;
};

// Helpers the serving is built from.
std::string percent_decode_lossy(std::string_view s);
std::string_view content_type_for(std::string_view key);

}  // namespace assets
