// Hooks that let the real-window tests drive and observe the web view. They
// exist only in test builds (CORVANE_TEST_SEAMS); elsewhere every one reads as
// unset and the program has no trace of them.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace desktop::seams {

// Script text run at document start in every frame of every page.
std::string inject_script();
// File the pages' test log lines are appended to.
std::string page_log();
// Address the main window opens instead of its configured page.
std::string start_url();
// File the saved path of each finished download is appended to.
std::string download_log();
// File each print request is recorded in; the printed document is saved
// beside it as PDF instead of the print dialog being shown.
std::string print_log();
// Files that answer every file chooser instead of the dialog.
std::optional<std::vector<std::string>> upload_files();
// The update manifest's address and the update-signing public key (Base64 of
// a minisign public-key file) used instead of the compiled-in ones.
std::string update_endpoint();
std::string update_pubkey();

// Appends one line to `path` (nothing when empty).
void append_line(const std::string& path, const std::string& line);

}  // namespace desktop::seams
