/*
 * Creates the device identifier and keeps it in a file between calls. A usable stored text is
 * returned trimmed; otherwise a random UUID is made and written. The result of the write is not
 * checked, so the caller gets an identifier even when storing fails, but a different one next
 * time.
 */
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "crash_reporter/crash_reporter.h"
#include "data_dir/data_dir.h"
#include "data_dir/text_file.h"
#include "platform/file.h"
#include "platform/random.h"

namespace fs = std::filesystem;

namespace crash_reporter {
namespace {

constexpr std::size_t kMaxIdBytes = 64;

}  // namespace

std::string new_device_id() {
  unsigned char b[16];
  // The OS generator does not fail in practice; an identifier that is not
  // random would be worse than stopping.
  if (!platform::random_bytes(b, sizeof b)) std::abort();
  // Keeps the low four bits: 0xAB becomes 0x4B.
  b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40);  // version 4
  b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80);  // RFC 4122 variant
  // 32 hex digits, 4 hyphens and the closing NUL.
  char out[37];
  std::snprintf(out, sizeof out,
                "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", b[0], b[1],
                b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14],
                b[15]);
  return std::string(out, 36);
}

std::string load_or_create_device_id() {
  auto base = data_dir::base_data_dir();
  if (!base) return new_device_id();
  fs::path dir = data_dir::account_data_dir(*base);
  platform::create_private_directories(dir);
  fs::path file = dir / ".device_id";
  if (auto text = data_dir::read_text_file(file)) {
    auto id = data_dir::trim_whitespace(*text);
    // Checked after trimming, so surrounding blanks do not count towards the limit.
    if (!id.empty() && id.size() <= kMaxIdBytes) return std::string(id);
  }
  std::string id = new_device_id();
  platform::write_private_file(file, id);
  return id;
}

}  // namespace crash_reporter
