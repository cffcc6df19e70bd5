/*
 * Turns the name a page suggests into a single file name: clean drops the path and control
 * characters, trims the ends and bounds the length, then download_name numbers later attempts.
 */
#include "bridge/download_name.h"

namespace bridge {

namespace {

constexpr std::size_t kMaxNameBytes = 200;

std::string clean(std::string_view suggested) {
  auto slash = suggested.find_last_of("/\\");
  if (slash != std::string_view::npos) suggested.remove_prefix(slash + 1);
  std::string name;
  for (char c : suggested) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) continue;
    name += c;
  }
  while (!name.empty() && (name.back() == ' ' || name.back() == '.')) name.pop_back();
  while (!name.empty() && name.front() == ' ') name.erase(0, 1);
  if (name.size() > kMaxNameBytes) {
    // Keep the extension; cut the stem on a UTF-8 character boundary.
    auto dot = name.rfind('.');
    std::string ext = dot != std::string::npos && name.size() - dot <= 16 ? name.substr(dot) : std::string();
    // The name is over 200 bytes here, so name[keep] is in range; a 250-byte ASCII name ending in
    // .pdf keeps 196 bytes of stem plus 4 of extension.
    std::size_t keep = kMaxNameBytes - ext.size();
    while (keep > 0 && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80) --keep;
    name = name.substr(0, keep) + ext;
  }
  if (name.empty() || name == "." || name == ".." || name.front() == '.') name = "download" + name;
  return name;
}

}  // namespace

std::string download_name(std::string_view suggested, unsigned attempt) {
  std::string name = clean(suggested);
  if (attempt == 0) return name;
  auto dot = name.rfind('.');
  // Without a dot the number goes at the end. With attempt 1, a.tar.gz becomes a.tar (1).gz; the
  // number comes on top of the 200-byte limit.
  if (dot == std::string::npos || dot == 0) dot = name.size();
  return name.substr(0, dot) + " (" + std::to_string(attempt) + ")" + name.substr(dot);
}

}  // namespace bridge
