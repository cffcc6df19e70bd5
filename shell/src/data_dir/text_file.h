// Small helpers for reading the data directory's text files.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace data_dir {

// The file's bytes when it can be read in full and is valid UTF-8; none on
// any failure (missing, a folder, unreadable, not UTF-8, out of memory).
std::optional<std::string> read_text_file(const std::filesystem::path& path);

bool is_valid_utf8(std::string_view text);

// The text without leading and trailing Unicode white space. Expects UTF-8.
std::string_view trim_whitespace(std::string_view text);

// The environment variable's value, or none when it is not set.
std::optional<std::string> env_var(const char* name);

}  // namespace data_dir
