// Names of files the window saves for its pages.
#pragma once

#include <string>
#include <string_view>

namespace bridge {

// The file name to save a download under: the last segment of what the page
// suggested, without control characters, never "." or ".." or empty
// ("download" then). `attempt` 0 is the name itself; attempt n > 0 inserts
// " (n)" before the extension, as file managers do.
std::string download_name(std::string_view suggested, unsigned attempt);

}  // namespace bridge
