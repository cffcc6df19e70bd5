// Paths as the shell resolves, shows, reads and deletes them. On Windows
// these go through the wide API with extended-length paths, where
// std::filesystem (MinGW's libstdc++) neither follows junctions nor handles
// the \\?\ form nor reads narrow strings as UTF-8.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/process.h"

namespace platform {

// A path from UTF-8 text, and its UTF-8 text (U+FFFD where a Windows name
// holds an unpaired surrogate).
std::filesystem::path path_from_utf8(std::string_view text);
std::string path_to_utf8(const std::filesystem::path& path);

// The canonical absolute form of an existing path, every link and junction
// followed. On Windows the extended-length form of the file's final path:
// \\?\C:\dir\name, or \\?\UNC\server\share\dir\name.
Result<std::filesystem::path> canonical_path(const std::filesystem::path& path);

// True when something exists at the path (links and junctions followed).
bool exists(const std::filesystem::path& path);

// True when the path itself is a link or junction (not followed), also one
// that leads nowhere or to itself.
bool is_link(const std::filesystem::path& path);

// True when the path names a folder (links and junctions followed).
bool is_directory(const std::filesystem::path& path);

// Removes a file, or a folder with everything inside it. Links and junctions,
// the path itself or anything inside, are removed and never followed. Goes on
// after a failure; the first failure's text is returned.
Result<bool> remove_tree(const std::filesystem::path& path);

// The whole file, read while others may append to, rename or delete it.
Result<std::string> read_file_shared(const std::filesystem::path& path);

// Renames a file or folder in one file-system operation: nothing is copied
// (another volume fails) and an existing target is not replaced.
Result<bool> rename_path(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace platform
