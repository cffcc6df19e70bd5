/*
 * Turns a panic into one crash event, posts it and then hands the panic on to the previous hook.
 * crash_report_hook claims a process-wide flag, asks for consent and only then lets send_report
 * collect the identifier, the backtrace and the time, build the body and post it. A failed post or
 * an exception on that path becomes a line on stderr and does not keep the previous hook from
 * running. The test seams are shared between threads and are copied out under their mutex before
 * use.
 */
#include "crash_reporter/crash_reporter.h"


#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <utility>

#include <nlohmann/json.hpp>

#include "build_config.h"
#include "data_dir/data_dir.h"
#include "data_dir/text_file.h"
#include "platform/http.h"

namespace crash_reporter {
namespace {

constexpr std::size_t kMessageLimit = 4096;
constexpr std::size_t kStackLimit = 32000;
constexpr long kPostTimeoutMs = 5000;

#if defined(_WIN32)
constexpr const char* kOs = "windows";
#elif defined(__APPLE__)
constexpr const char* kOs = "macos";
#else
constexpr const char* kOs = "linux";
#endif

// Set while a report is being made, on any thread.
std::atomic<bool> g_report_in_progress{false};

// Built on first use, so a call made during static initialisation still finds a constructed mutex.
std::mutex& seams_mutex() {
  static std::mutex mu;
  return mu;
}
// Hold seams_mutex() while using the reference.
TestSeams& seams() {
  static TestSeams s;
  return s;
}

void write_stderr(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// Surrounding blanks and letter case do not count: " Yes " becomes "yes" and enables, while "y",
// "0" and an empty value do not.
bool env_enables_telemetry() {
  auto value = data_dir::env_var("CORVANE_BETA_TELEMETRY");
  if (!value || !data_dir::is_valid_utf8(*value)) return false;
  std::string v = ascii_lower(data_dir::trim_whitespace(*value));
  return v == "1" || v == "true" || v == "yes" || v == "on";
}

// The value of privacy.crash_reporting_enabled when config.json has it.
std::optional<bool> configured_consent() {
  auto base = data_dir::base_data_dir();
  if (!base) return std::nullopt;
  auto text = data_dir::read_text_file(*base / "config.json");
  if (!text) return std::nullopt;
  // With exceptions off, broken JSON yields a discarded value, which is not an object, so a
  // half-written file counts as having no setting.
  auto doc = nlohmann::json::parse(*text, nullptr, /*allow_exceptions=*/false);
  if (!doc.is_object()) return std::nullopt;
  auto privacy = doc.find("privacy");
  if (privacy == doc.end() || !privacy->is_object()) return std::nullopt;
  auto enabled = privacy->find("crash_reporting_enabled");
  if (enabled == privacy->end()) return std::nullopt;
  // A value of another type, such as "true" or 1, gives false and not nullopt, so the environment
  // variable cannot turn reporting back on.
  return enabled->is_boolean() && enabled->get<bool>();
}

std::string telemetry_origin() {
  std::lock_guard lock(seams_mutex());
  return seams().telemetry_origin.value_or(build_config::kTelemetryOrigin);
}

std::function<void()> during_report_seam() {
  std::lock_guard lock(seams_mutex());
  // Returns a copy, so the callback runs with the mutex released and may itself cause another
  // report or change the seams.
  return seams().during_report;
}

// A header value must not carry line breaks or other control characters.
bool is_header_safe(const std::string& value) {
  // Unsigned, because a byte from 0x80 up could be negative as a plain char and would then be
  // refused as a control character.
  for (unsigned char c : value) {
    if (c < 0x20 || c == 0x7F) return false;
  }
  return true;
}

// Posts the event; the failure's description, or none when it was accepted.
std::optional<std::string> post_event(const std::string& device_id, const std::string& body) {
  if (!is_header_safe(device_id)) return "device identifier is not a valid header value";

  platform::HttpPost request;
  request.url = telemetry_origin() + "/v1/anon-event";
  request.headers = {{"Content-Type", "application/json"}, {"X-Tlm-Device", device_id}};
  request.body = body;
  // One limit for the whole exchange, connecting included.
  request.connect_timeout = request.timeout = std::chrono::milliseconds(kPostTimeoutMs);
  const auto status = platform::http_post(request);
  if (!status) return status.error();
  if (*status >= 400) return "HTTP status " + std::to_string(*status) + " for " + request.url;
  return std::nullopt;
}

std::int64_t now_ms() {
  auto since = std::chrono::system_clock::now().time_since_epoch();
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
  // A clock set before 1970 would give a negative time; it is sent as 0.
  return ms < 0 ? 0 : ms;
}

void send_report(const runtime::PanicInfo& info) {
  std::string device_id = load_or_create_device_id();
  if (auto seam = during_report_seam()) seam();
  std::string stack = runtime::capture_backtrace();
  std::string body = build_crash_event(device_id, panic_description(info), stack, now_ms());
  if (auto failure = post_event(device_id, body)) {
    write_stderr("[crash_reporter] anon-event POST failed: " + *failure + "\n");
  }
}

}  // namespace

bool crash_reporting_enabled() {
  if (auto configured = configured_consent()) return *configured;
  return env_enables_telemetry();
}

std::string truncate_for_report(std::string_view text, std::size_t max_bytes) {
  if (text.size() <= max_bytes) return std::string(text);
  // text[cut] is in range because the text is longer than max_bytes. For "ab€" (5 bytes) and a
  // limit of 4, bytes 4 and 3 are continuations and byte 2 starts the character, so "ab" is kept.
  // The marker comes on top of the limit.
  std::size_t cut = max_bytes;
  // Back off continuation bytes so no character is split.
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return std::string(text.substr(0, cut)) + "\xE2\x80\xA6[truncated]";
}

std::string panic_description(const runtime::PanicInfo& info) {
  std::string out = "panicked at " + info.file + ":" + std::to_string(info.line) + ":" +
                    std::to_string(info.column);
  if (info.message) out += ":\n" + *info.message;
  return out;
}

std::string build_crash_event(const std::string& device_id, const std::string& description,
                              const std::string& stack, std::int64_t occurred_at_ms) {
  // ordered_json keeps the order of insertion, so a new member must be inserted at its place in
  // the key order.
  nlohmann::ordered_json event;
  event["app_version"] = build_config::kAppVersion;
  event["device_id"] = device_id;
  event["event_type"] = "crash";
  event["message"] = truncate_for_report(description, kMessageLimit);
  event["occurred_at"] = occurred_at_ms;
  event["os"] = kOs;
  event["severity"] = "fatal";
  event["stack"] = truncate_for_report(stack, kStackLimit);
  // Bytes that are not UTF-8 (say, in an exception's text) become U+FFFD.
  return event.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

void crash_report_hook(const runtime::PanicInfo& info, const runtime::PanicHook& previous) {
  // Sets the flag and reads its old value in one step, so two threads cannot both start a report.
  // The one that finds it set leaves it alone, since it belongs to the running report.
  if (g_report_in_progress.exchange(true)) {
    if (previous) previous(info);
    return;
  }
  // Exceptions stop here so that the flag is cleared below; left set, it would suppress later
  // reports.
  try {
    if (crash_reporting_enabled()) send_report(info);
  } catch (...) {
    write_stderr("[crash_reporter] panic hook itself panicked\n");
  }
  // Cleared before `previous` runs, so a panic inside that hook can be reported too.
  g_report_in_progress.store(false);
  if (previous) previous(info);
}

runtime::PanicHook make_crash_report_hook(runtime::PanicHook previous) {
  return [previous = std::move(previous)](const runtime::PanicInfo& info) {
    crash_report_hook(info, previous);
  };
}

void set_test_seams(TestSeams new_seams) {
  std::lock_guard lock(seams_mutex());
  seams() = std::move(new_seams);
}

}  // namespace crash_reporter
