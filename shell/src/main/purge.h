// Deleting the product's local data from the data directory.
#pragma once

#include <array>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/app.h"

namespace shell {

// Entries removed by a purge, in order, relative to the data directory.
inline constexpr std::array<std::string_view, 13> kPurgeTargets = {
    "data/app_data.db", "data/app_data.db-wal", "data/app_data.db-shm",
    "app_data.db",      "app_data.db-wal",      "app_data.db-shm",
    "resumes",          "chrome-profiles",      "auth",
    "logs",             "backups",              ".api_key",
    ".encryption_key",
};

inline constexpr std::string_view kPurgedEvent = "local-data-purged";

struct PurgeResult {
  // Set when the purge could not start; nothing was deleted and no event is due.
  std::optional<std::string> fatal;
  std::vector<std::string> removed;  // paths as data_dir/entry, in target order
  std::vector<std::string> errors;   // one text per failed target
};

// Deletes the targets that exist under `data_dir`, refusing any that resolves
// outside it.
PurgeResult purge_data_dir(const std::optional<std::filesystem::path>& data_dir);

// True when `path` lies strictly below `dir`, component by component.
bool is_strictly_inside(const std::filesystem::path& path, const std::filesystem::path& dir);

struct PurgeDeps {
  std::function<void()> shutdown_backend;
  std::function<std::optional<std::filesystem::path>()> resolve_data_dir;
};

// The purge_local_data command: the confirmation guard, the backend stopped,
// the targets deleted, the interface told, the request settled.
void purge_local_data(const desktop::AppPtr& app, bool confirmed,
                      const desktop::ResponderPtr& responder, const PurgeDeps& deps);

}  // namespace shell
