#include "data_dir/data_dir.h"

#include <cstdio>
#include <string>
#include <system_error>

#include <nlohmann/json.hpp>

#include "data_dir/text_file.h"
#include "platform/paths.h"

namespace fs = std::filesystem;

namespace data_dir {
namespace {

// A path from UTF-8 text (Windows does not read narrow strings as UTF-8).
fs::path utf8_path(const std::string& text) {
#ifdef _WIN32
  return platform::path_from_utf8(text);
#else
  return fs::path(text);
#endif
}

#ifndef _WIN32
// The platform's per-user data folder: $XDG_DATA_HOME when it is an absolute
// path, else $HOME/.local/share.
std::optional<fs::path> xdg_data_home() {
  if (auto xdg = env_var("XDG_DATA_HOME"); xdg && !xdg->empty() && fs::path(*xdg).is_absolute()) {
    return fs::path(*xdg);
  }
  if (auto home = env_var("HOME"); home && !home->empty()) {
    return fs::path(*home) / ".local" / "share";
  }
  return std::nullopt;
}
#endif

// An account name names one folder under accounts: no separators, no
// drive prefix, not "." or "..".
bool is_plain_folder_name(const std::string& name) {
  if (name == "." || name == "..") return false;
  for (char c : name) {
    if (c == '/' || c == '\\' || c == '\0') return false;
#ifdef _WIN32
    if (c == ':') return false;
#endif
  }
  return true;
}

}  // namespace

std::optional<fs::path> base_data_dir() {
  if (auto v = env_var("CORVANE_DATA_DIR")) return utf8_path(*v);
  if (auto v = env_var("QUILLSTEAD_DATA_DIR")) return utf8_path(*v);
  if (auto v = env_var("APPDATA")) return utf8_path(*v) / "Corvane";
  if (auto v = env_var("USERPROFILE")) return utf8_path(*v) / "AppData" / "Roaming" / "Corvane";
#ifndef _WIN32
  if (auto data_home = xdg_data_home()) return *data_home / "Corvane";
#endif
  return std::nullopt;
}

fs::path account_data_dir(const fs::path& base) {
  auto text = read_text_file(base / "active_account.json");
  if (!text) return base;
  auto doc = nlohmann::json::parse(*text, nullptr, /*allow_exceptions=*/false);
  if (!doc.is_object()) return base;  // also a parse failure (discarded)
  auto active = doc.find("active");
  if (active == doc.end() || !active->is_string()) return base;
  const auto& name = active->get_ref<const std::string&>();
  if (name.empty()) return base;
  std::string flat;
  if (auto f = doc.find("flat_account"); f != doc.end() && f->is_string()) {
    flat = f->get<std::string>();
  }
  if (name == flat) return base;
  // The name comes from a file: it may only pick a folder under accounts.
  if (!is_plain_folder_name(name)) return base;
  return base / "accounts" / utf8_path(name);
}

std::optional<fs::path> resolve_data_dir() {
  auto base = base_data_dir();
  if (!base) return std::nullopt;
  return account_data_dir(*base);
}

bool path_exists(const fs::path& path) { return platform::exists(path); }

std::optional<fs::path> legacy_data_dir() {
  if (auto v = env_var("LOCALAPPDATA")) return utf8_path(*v) / "Quillstead";
  if (auto v = env_var("USERPROFILE")) return utf8_path(*v) / "AppData" / "Local" / "Quillstead";
#ifndef _WIN32
  if (auto data_home = xdg_data_home()) return *data_home / "Quillstead";
#endif
  return std::nullopt;
}

void migrate_legacy_data_dir() {
  if (env_var("CORVANE_DATA_DIR") || env_var("QUILLSTEAD_DATA_DIR")) return;
  auto target = resolve_data_dir();
  if (!target || path_exists(*target)) return;
  auto legacy = legacy_data_dir();
  if (!legacy || !path_exists(*legacy)) return;
#ifdef _WIN32
  // One MoveFileExW: nothing copied, nothing replaced, the system's own text.
  // (std::filesystem::rename here allows a copy and reports every failure
  // as EIO.)
  const auto moved = platform::rename_path(*legacy, *target);
  const std::string error = moved ? std::string() : moved.error();
#else
  std::error_code ec;
  fs::rename(*legacy, *target, ec);
  const std::string error = ec ? ec.message() : std::string();
#endif
  if (!error.empty()) {
    std::string line = "[data-dir] legacy migration " + platform::path_to_utf8(*legacy) + " -> " +
                       platform::path_to_utf8(*target) + " failed: " + error + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
  }
}

}  // namespace data_dir
