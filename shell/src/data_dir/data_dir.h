// Where the application's local data lives, and the one-time move of the
// legacy data folder into place.
//
// Every function reads the environment and the file system afresh; nothing
// is cached.
#pragma once

#include <filesystem>
#include <optional>

namespace data_dir {

// CORVANE_DATA_DIR, else QUILLSTEAD_DATA_DIR (taken as they are, also when
// empty), else Corvane under APPDATA, else USERPROFILE\AppData\Roaming\Corvane.
// Elsewhere than Windows, with none of those set: Corvane under
// $XDG_DATA_HOME, else under $HOME/.local/share. None when nothing applies.
std::optional<std::filesystem::path> base_data_dir();

// The base refined by active_account.json: base/accounts/<active> when
// `active` is a non-empty text that differs from `flat_account`; otherwise
// the base. Never fails.
std::filesystem::path account_data_dir(const std::filesystem::path& base);

// account_data_dir(base_data_dir()), or none without a base.
std::optional<std::filesystem::path> resolve_data_dir();

// True when the path's metadata can be read (links followed).
bool path_exists(const std::filesystem::path& path);

// Moves the legacy Quillstead folder to the data directory by one rename when
// no override is set and the data directory does not exist yet. Prints one
// line on standard error when the rename fails.
void migrate_legacy_data_dir();

// Where the legacy folder would be, or none.
std::optional<std::filesystem::path> legacy_data_dir();

}  // namespace data_dir
