// What the failure screen shows when the backend did not start or died: the
// backend log's location and state, and its last lines with secrets masked.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "desktop/app.h"
#include "sidecar/redact.h"

namespace sidecar {

struct BackendDiagnostics {
  std::string log_status;  // "present", "empty", "missing" or "unreadable"
  std::string log_tail;    // empty unless "present"
  std::optional<std::string> log_path;
  std::optional<std::string> log_dir;
  std::optional<std::string> data_dir;
  std::string app_version;
  std::string os;
};

// An object with the members in declaration order; none becomes null.
desktop::Json to_json(const BackendDiagnostics& d);

// Never fails; problems show in the status and empty fields.
BackendDiagnostics get_backend_failure_diagnostics();

// The record for a given log location and data directory.
BackendDiagnostics build_backend_diagnostics(const std::optional<std::filesystem::path>& log_path,
                                             const std::optional<std::filesystem::path>& data_dir);

inline constexpr std::size_t kDiagnosticsTailLines = 40;

// The redacted last 40 lines of a log's bytes, joined with "\n".
std::string diagnostics_log_tail(std::string_view log_bytes);

// The path without its last component: none for an empty path or a bare
// root, "" for a bare file name.
std::optional<std::filesystem::path> path_parent(const std::filesystem::path& p);

// "linux x86_64", "windows x86_64", ...
std::string os_description();

}  // namespace sidecar
