#include <cerrno>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "platform/paths.h"
#include "platform/utf8.h"

namespace fs = std::filesystem;

namespace platform {

fs::path path_from_utf8(std::string_view text) { return fs::path(std::string(text)); }

std::string path_to_utf8(const fs::path& path) { return utf8_lossy(path.string()); }

Result<fs::path> canonical_path(const fs::path& path) {
  std::error_code ec;
  fs::path p = fs::canonical(path, ec);
  if (ec) return Result<fs::path>::failure(os_error_text(ec.value()));
  return p;
}

Result<bool> remove_tree(const fs::path& path) {
  std::error_code ec;
  fs::remove_all(path, ec);  // does not follow links
  if (ec) return Result<bool>::failure(os_error_text(ec.value()));
  return true;
}

Result<std::string> read_file_shared(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return Result<std::string>::failure(os_error_text(errno ? errno : EIO));
  std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return Result<std::string>::failure(os_error_text(EIO));
  return data;
}

Result<bool> rename_path(const fs::path& from, const fs::path& to) {
  if (std::rename(from.c_str(), to.c_str()) != 0) return Result<bool>::failure(os_error_text(errno));
  return true;
}

}  // namespace platform
