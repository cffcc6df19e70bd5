#include <mutex>

#include "data_dir/data_dir.h"
#include "data_dir/text_file.h"
#include "platform/http.h"
#include "sidecar/supervisor.h"

namespace sidecar {
namespace {

using namespace std::chrono_literals;
constexpr auto kPollInterval = 100ms;
constexpr auto kRequestTimeout = 2000ms;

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

struct PostOutcome {
  int status = 0;     // when answered below 400
  std::string error;  // otherwise
};

PostOutcome post_shutdown(const std::string& url, const std::string& key) {
  platform::HttpPost request;
  request.url = url;
  request.headers = {{"X-API-Key", key}};
  request.connect_timeout = request.timeout = kRequestTimeout;
  request.use_proxy = false;  // loopback: never through a proxy
  PostOutcome out;
  const auto status = platform::http_post(request);
  if (!status) out.error = status.error();
  else if (*status < 400) out.status = *status;
  else out.error = "HTTP status " + std::to_string(*status);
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

  // A backend that has ended no longer owns its port: whatever listens there
  // now must not be sent the key, and there is nothing to ask or signal.
  auto status = child->try_wait();
  const bool ended = status && status->has_value();
  const std::uint16_t port = recorded_backend_port();
  if (ended) {
    say(Stream::Err, "[sidecar] graceful shutdown skipped — backend already exited");
  } else if (port == 0) {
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

  if (!ended) {
    child->send_break();  // also after an answered request
    status = child->try_wait();
  }

  const auto limit = testing::timings().shutdown_deadline;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  // Asks every 100 ms; a wait that ends early when the process does.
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
