/*
 * Deletes leftover extraction directories from one folder under the system's temporary directory.
 * run_stale_extraction_sweep reads the clock once and passes it with the root to
 * sweep_stale_extractions_in, which filters the direct entries by name, type and age and counts
 * those it removed. An unreadable root gives zero, and an entry whose time cannot be read is
 * skipped.
 */
#include <system_error>

#include "platform/paths.h"
#include "platform/utf8.h"
#include "sidecar/supervisor.h"

namespace fs = std::filesystem;

namespace sidecar {
namespace {

constexpr auto kStaleAfter = std::chrono::seconds(3600);

bool is_extraction_name(const std::string& name) {
  return platform::is_valid_utf8(name) && (name.rfind("_MEI", 0) == 0 || name.rfind("pyi-", 0) == 0);
}

}  // namespace

fs::path sweep_root() {
  std::error_code ec;
  fs::path tmp = fs::temp_directory_path(ec);
  if (ec) tmp = "/tmp";
  return tmp / "corvane-sidecar";
}

int sweep_stale_extractions_in(const fs::path& root, std::chrono::system_clock::time_point now) {
  std::error_code ec;
  fs::directory_iterator it(root, ec);
  if (ec) return 0;
  int count = 0;
  for (const fs::directory_iterator end; it != end; it.increment(ec)) {
    if (ec) break;
    const fs::path path = it->path();
    std::error_code entry_ec;
    if (!is_extraction_name(platform::path_to_utf8(path.filename())) || !fs::is_directory(path, entry_ec)) continue;
    const auto modified = fs::last_write_time(path, entry_ec);
    if (entry_ec) continue;
    const auto modified_sys = std::chrono::file_clock::to_sys(modified);
    // A time in the future counts as fresh, so a clock set back deletes nothing early. The limit
    // itself is stale: 3599 seconds old is kept, 3600 is removed.
    if (modified_sys > now || now - modified_sys < kStaleAfter) continue;
    // Links and junctions inside are removed, never followed.
    if (platform::remove_tree(path)) ++count;
  }
  return count;
}

void run_stale_extraction_sweep() {
  const auto now = std::chrono::system_clock::now();
  const fs::path root = sweep_root();
  const int count = sweep_stale_extractions_in(root, now);
  if (count > 0)
    say(Stream::Out, "[sidecar] swept " + std::to_string(count) + " stale extraction dir(s) from " + platform::path_to_utf8(root));
}

}  // namespace sidecar
