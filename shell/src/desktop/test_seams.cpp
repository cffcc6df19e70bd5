/*
 * With CORVANE_TEST_SEAMS on, reads each hook's value from an environment variable afresh on every
 * call. Otherwise the same functions give empty results and touch neither environment nor files,
 * so callers need no conditional of their own.
 */
#include "desktop/test_seams.h"

#include "build_config.h"

#if CORVANE_TEST_SEAMS
#include <cstdlib>
#include <fstream>
#include <sstream>
#endif

namespace desktop::seams {

#if CORVANE_TEST_SEAMS

namespace {

// Unset and set-but-empty both come back as an empty string; upload_files calls getenv itself
// because it must tell them apart.
std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

}  // namespace

std::string inject_script() {
  std::string path = env("CORVANE_TEST_INJECT_SCRIPT");
  if (path.empty()) return {};
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}
std::string page_log() { return env("CORVANE_TEST_PAGE_LOG"); }
std::string start_url() { return env("CORVANE_TEST_START_URL"); }
std::string download_log() { return env("CORVANE_TEST_DOWNLOAD_LOG"); }
std::string print_log() { return env("CORVANE_TEST_PRINT_LOG"); }
std::string update_endpoint() { return env("CORVANE_TEST_UPDATE_ENDPOINT"); }
std::string update_pubkey() { return env("CORVANE_TEST_UPDATE_PUBKEY"); }

// Unset gives nullopt, set but empty gives an empty list. Paths are split one per line and blank
// lines dropped.
std::optional<std::vector<std::string>> upload_files() {
  const char* v = std::getenv("CORVANE_TEST_UPLOAD_FILES");
  if (!v) return std::nullopt;
  std::vector<std::string> files;
  std::stringstream ss(v);
  for (std::string line; std::getline(ss, line);) {
    if (!line.empty()) files.push_back(line);
  }
  return files;
}

// Opens in append mode and closes again on each call, so earlier lines stay and nothing is held in
// a buffer between calls.
void append_line(const std::string& path, const std::string& line) {
  if (path.empty()) return;
  std::ofstream out(path, std::ios::app);
  out << line << '\n';
}

#else

std::string inject_script() { return {}; }
std::string page_log() { return {}; }
std::string start_url() { return {}; }
std::string download_log() { return {}; }
std::string print_log() { return {}; }
std::string update_endpoint() { return {}; }
std::string update_pubkey() { return {}; }
std::optional<std::vector<std::string>> upload_files() { return std::nullopt; }
void append_line(const std::string&, const std::string&) {}

#endif

}  // namespace desktop::seams
