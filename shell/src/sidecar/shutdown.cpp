#include <curl/curl.h>

#include <mutex>

#include "data_dir/data_dir.h"
#include "data_dir/text_file.h"
#include "sidecar/supervisor.h"

namespace sidecar {
namespace {

using namespace std::chrono_literals;
constexpr auto kPollInterval = 100ms;
constexpr long kRequestTimeoutMs = 2000;

// The backend's access key from .api_key in the base data directory.
std::optional<std::string> read_api_key() {
  const auto base = data_dir::base_data_dir();
  if (!base) return std::nullopt;
  const auto text = data_dir::read_text_file(*base / ".api_key");
  if (!text) return std::nullopt;
  const auto json = desktop::Json::parse(*text, nullptr, false);
  if (!json.is_object()) return std::nullopt;
  const auto it = json.find("api_key");
  if (it == json.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

size_t discard_body(char*, size_t size, size_t count, void*) { return size * count; }

struct PostOutcome {
  long status = 0;    // when answered below 400
  std::string error;  // otherwise
};

PostOutcome post_shutdown(const std::string& url, const std::string& key) {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  PostOutcome out;
  CURL* curl = curl_easy_init();
  if (!curl) {
    out.error = "could not create an HTTP client";
    return out;
  }
  char errbuf[CURL_ERROR_SIZE] = {0};
  const std::string header = "X-API-Key: " + key;
  curl_slist* headers = curl_slist_append(nullptr, header.c_str());
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_POST, 1L);
  curl_easy_setopt(curl, CURLOPT_POSTFIELDS, "");
  curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, 0L);
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(curl, CURLOPT_PROXY, "");  // loopback: never through a proxy
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, kRequestTimeoutMs);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, kRequestTimeoutMs);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, discard_body);
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errbuf);
  const CURLcode rc = curl_easy_perform(curl);
  if (rc != CURLE_OK) {
    out.error = errbuf[0] ? errbuf : curl_easy_strerror(rc);
  } else {
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    if (status < 400) out.status = status;
    else out.error = "HTTP status " + std::to_string(status);
  }
  curl_slist_free_all(headers);
  curl_easy_cleanup(curl);
  return out;
}

}  // namespace

void shutdown_backend() {
  std::optional<platform::Child> child;
  {
    BackendSlot& slot = backend_slot();
    std::lock_guard<std::mutex> lock(slot.mu);
    child = std::move(slot.child);
    slot.child.reset();
  }
  if (!child) return;

  const std::uint16_t port = recorded_backend_port();
  if (port == 0) {
    say(Stream::Err, "[sidecar] graceful shutdown skipped — no backend port recorded");
  } else if (const auto key = read_api_key(); !key) {
    say(Stream::Err, "[sidecar] graceful shutdown skipped — no API key on disk yet");
  } else {
    const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/api/system/shutdown";
    say(Stream::Err, "[sidecar] requesting graceful shutdown: POST " + url);
    const PostOutcome r = post_shutdown(url, *key);
    if (r.error.empty()) {
      say(Stream::Err, "[sidecar] shutdown endpoint replied HTTP " + std::to_string(r.status) + " — waiting for child exit");
    } else {
      say(Stream::Err, "[sidecar] shutdown POST failed (" + r.error + ") — falling back to signals");
    }
  }

  child->send_break();  // also after an answered request

  const auto limit = testing::timings().shutdown_deadline;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  // Asks every 100 ms; a wait that ends early when the process does.
  auto status = child->try_wait();
  for (;;) {
    if (status && status->has_value()) {
      say(Stream::Err, "[sidecar] backend (bootloader) exited gracefully");
      child->wait();
      return;
    }
    if (!status || std::chrono::steady_clock::now() >= deadline) break;
    status = child->wait_for(kPollInterval);
  }
  say(Stream::Err, "[sidecar] graceful shutdown timed out after " + std::to_string(limit.count()) +
                       "s — hard-killing backend");
  if (platform::ProcessJob* job = existing_backend_job()) job->terminate(1);
  child->kill(1);
  child->wait();
}

}  // namespace sidecar
