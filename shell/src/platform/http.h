// One blocking HTTP POST: WinHTTP on Windows, libcurl elsewhere.
#pragma once

#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "platform/process.h"

namespace platform {

struct HttpPost {
  std::string url;  // http:// or https://
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  std::chrono::milliseconds connect_timeout{2000};
  std::chrono::milliseconds timeout{2000};  // the whole request
  bool use_proxy = true;                    // false: straight to the host (loopback)
};

// The response's status code (its body is read and dropped), or the HTTP
// client's error text.
Result<int> http_post(const HttpPost& request);

}  // namespace platform
