#include "sidecar/diagnostics.h"

#include <cerrno>
#include <cstdio>
#include <memory>
#include <system_error>

#include "build_config.h"
#include "data_dir/data_dir.h"
#include "platform/paths.h"
#include "platform/utf8.h"
#include "sidecar/sidecar.h"

namespace fs = std::filesystem;

namespace sidecar {

namespace {

std::string path_text(const fs::path& p) { return platform::path_to_utf8(p); }

desktop::Json optional_text(const std::optional<std::string>& v) {
  return v ? desktop::Json(*v) : desktop::Json(nullptr);
}

// True when the bytes hold nothing but Unicode whitespace. Bytes that do not
// decode count as text.
bool is_blank(std::string_view bytes) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    const std::size_t wl = whitespace_len(bytes, i);
    if (wl == 0) return false;
    i += wl;
  }
  return true;
}

// Where the last `count` lines of `bytes` begin (lines as split_log_lines
// cuts them). Line breaks are single bytes that never occur inside a UTF-8
// sequence, so the raw bytes can be cut before decoding.
std::size_t start_of_last_lines(std::string_view bytes, std::size_t count) {
  std::size_t end = bytes.size();
  if (end > 0 && bytes[end - 1] == '\n') --end;  // the final break ends the last line
  std::size_t seen = 0;
  while (end > 0) {
    const std::size_t pos = bytes.rfind('\n', end - 1);
    if (pos == std::string_view::npos) return 0;
    if (++seen == count) return pos + 1;
    end = pos;
  }
  return 0;
}

}  // namespace

desktop::Json to_json(const BackendDiagnostics& d) {
  desktop::Json j = desktop::Json::object();
  j["log_status"] = d.log_status;
  j["log_tail"] = d.log_tail;
  j["log_path"] = optional_text(d.log_path);
  j["log_dir"] = optional_text(d.log_dir);
  j["data_dir"] = optional_text(d.data_dir);
  j["app_version"] = d.app_version;
  j["os"] = d.os;
  return j;
}

std::optional<fs::path> path_parent(const fs::path& p) {
  if (p.empty() || !p.has_relative_path()) return std::nullopt;
  fs::path rest = p;
  // "dir/" names "dir": drop trailing separators first.
  while (!rest.has_filename() && rest.has_relative_path()) rest = rest.parent_path();
  if (!rest.has_relative_path()) return std::nullopt;
  return rest.parent_path();
}

std::string os_description() {
#if defined(_WIN32)
  std::string os = "windows";
#elif defined(__APPLE__)
  std::string os = "macos";
#elif defined(__linux__)
  std::string os = "linux";
#else
  std::string os = "unknown";
#endif
#if defined(__x86_64__) || defined(_M_X64)
  return os + " x86_64";
#elif defined(__aarch64__) || defined(_M_ARM64)
  return os + " aarch64";
#elif defined(__i386__) || defined(_M_IX86)
  return os + " x86";
#else
  return os + " unknown";
#endif
}

std::string diagnostics_log_tail(std::string_view log_bytes) {
  const std::string_view tail = log_bytes.substr(start_of_last_lines(log_bytes, kDiagnosticsTailLines));
  const std::string text = platform::utf8_lossy(tail);
  std::string joined;
  joined.reserve(text.size());
  bool first = true;
  for (std::string_view line : split_log_lines(text)) {
    if (!first) joined.push_back('\n');
    first = false;
    joined.append(line);
  }
  return redact_log_tail(joined);
}

BackendDiagnostics build_backend_diagnostics(const std::optional<fs::path>& log_path,
                                             const std::optional<fs::path>& data_dir) {
  BackendDiagnostics d;
  d.log_status = "missing";
  d.app_version = build_config::kAppVersion;
  d.os = os_description();
  if (data_dir) d.data_dir = path_text(*data_dir);
  if (!log_path) return d;

  d.log_path = path_text(*log_path);
  if (auto parent = path_parent(*log_path)) d.log_dir = path_text(*parent);

  if (!platform::exists(*log_path)) return d;

  // Shared with the pumps appending to it and a rotation renaming it.
  auto read = platform::read_file_shared(*log_path);
  if (!read) {
    const std::string line = "[sidecar] could not read log for diagnostics: " + read.error() + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
    d.log_status = "unreadable";
    return d;
  }
  if (is_blank(*read)) {
    d.log_status = "empty";
    return d;
  }
  d.log_status = "present";
  d.log_tail = diagnostics_log_tail(*read);
  return d;
}

BackendDiagnostics get_backend_failure_diagnostics() {
  return build_backend_diagnostics(backend_log_path(), data_dir::resolve_data_dir());
}

}  // namespace sidecar
