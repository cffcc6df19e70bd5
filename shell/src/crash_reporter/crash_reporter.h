// The anonymous device identifier, the telemetry consent and the crash panic
// hook that posts an anonymous crash event.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/panic.h"

namespace crash_reporter {

// The identifier in .device_id of the data directory, created when the file
// is missing or unusable. Without a base data directory: a fresh identifier
// each call, nothing stored. Never fails.
std::string load_or_create_device_id();

// A random UUID version 4, 36 lower-case characters.
std::string new_device_id();

// privacy.crash_reporting_enabled of config.json in the base data directory
// when present (only JSON true enables), else CORVANE_BETA_TELEMETRY.
bool crash_reporting_enabled();

// The text when it fits in max_bytes; else its longest beginning that fits
// and ends on a UTF-8 character boundary, followed by "…[truncated]".
std::string truncate_for_report(std::string_view text, std::size_t max_bytes);

// "panicked at <file>:<line>:<col>", then ":\n<message>" for a text payload.
std::string panic_description(const runtime::PanicInfo& info);

// The compact telemetry event, members in byte order of their keys.
std::string build_crash_event(const std::string& device_id, const std::string& description,
                              const std::string& stack, std::int64_t occurred_at_ms);

// The hook body: reports the panic when allowed and no report is in
// progress, then calls `previous` exactly once.
void crash_report_hook(const runtime::PanicInfo& info, const runtime::PanicHook& previous);

// A hook that runs crash_report_hook holding `previous`.
runtime::PanicHook make_crash_report_hook(runtime::PanicHook previous);

// Test-only seams. The origin replaces the build's telemetry origin (tests
// point it at a loopback server); `during_report` runs inside the report,
// after the identifier is read and before the event is sent.
struct TestSeams {
  std::optional<std::string> telemetry_origin;
  std::function<void()> during_report;
};
void set_test_seams(TestSeams seams);

}  // namespace crash_reporter
