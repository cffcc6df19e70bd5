/*
 * Reads whole text files and environment variables as UTF-8 and trims Unicode white space.
 * read_text_file turns each failure, exceptions included, into an empty optional, which lets
 * account_data_dir fall back to its base. decode_at serves only the trimming, one code point at a
 * time from either end, while validation is left to platform::is_valid_utf8.
 */
#include "data_dir/text_file.h"

#include "platform/utf8.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>

#ifdef _WIN32
#include <windows.h>
#endif

namespace fs = std::filesystem;

namespace data_dir {
namespace {

// Decodes the UTF-8 sequence at `text[pos]`; the code point and its length,
// or length 0 when the bytes there are not a valid sequence.
std::pair<char32_t, std::size_t> decode_at(std::string_view text, std::size_t pos) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  unsigned char lead = byte(pos);
  if (lead < 0x80) return {lead, 1};
  std::size_t len;
  char32_t cp;
  char32_t min;
  if ((lead & 0xE0) == 0xC0) {
    len = 2, cp = lead & 0x1F, min = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    len = 3, cp = lead & 0x0F, min = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    len = 4, cp = lead & 0x07, min = 0x10000;
  } else {
    return {0, 0};
  }
  if (pos + len > text.size()) return {0, 0};
  for (std::size_t i = 1; i < len; ++i) {
    unsigned char c = byte(pos + i);
    if ((c & 0xC0) != 0x80) return {0, 0};
    cp = (cp << 6) | (c & 0x3F);
  }
  // A value under min was written with more bytes than it needs: C0 AF, for example, decodes to
  // 0x2F, below the 0x80 where two-byte forms begin. Surrogates and values past 0x10FFFF are not
  // valid in UTF-8 either.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return {0, 0};
  return {cp, len};
}

bool is_white_space(char32_t cp) {
  return (cp >= 0x09 && cp <= 0x0D) || cp == 0x20 || cp == 0x85 || cp == 0xA0 || cp == 0x1680 ||
         (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 || cp == 0x202F ||
         cp == 0x205F || cp == 0x3000;
}

}  // namespace

bool is_valid_utf8(std::string_view text) { return platform::is_valid_utf8(text); }

std::string_view trim_whitespace(std::string_view text) {
  while (!text.empty()) {
    auto [cp, len] = decode_at(text, 0);
    if (len == 0 || !is_white_space(cp)) break;
    text.remove_prefix(len);
  }
  while (!text.empty()) {
    std::size_t start = text.size() - 1;
    while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
    auto [cp, len] = decode_at(text, start);
    // The sequence must end exactly where the text ends. For a space followed by a stray 0x80,
    // start goes back to the space, but 0 + 1 is not 2, so trimming stops there.
    if (len == 0 || start + len != text.size() || !is_white_space(cp)) break;
    text.remove_suffix(len);
  }
  return text;
}

std::optional<std::string> read_text_file(const fs::path& path) {
  try {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string data;
    char buf[16384];
    // The last short read sets the fail state yet delivers bytes, so gcount is asked too. A
    // 20000-byte file comes as 16384, then 3616, then nothing.
    while (in.read(buf, sizeof buf) || in.gcount() > 0) {
      data.append(buf, static_cast<std::size_t>(in.gcount()));
    }
    if (in.bad() || !is_valid_utf8(data)) return std::nullopt;
    return data;
  } catch (...) {
    return std::nullopt;
  }
}

std::optional<std::string> env_var(const char* name) {
#ifdef _WIN32
  // The process environment in UTF-16: the C runtime's copy is in the ANSI
  // code page and has no empty values.
  std::wstring wname(name, name + std::char_traits<char>::length(name));
  std::wstring value(256, L'\0');
  for (;;) {
    // An empty value also returns 0, so the error code tells it from a missing variable; clearing
    // the code first keeps an older error out.
    SetLastError(ERROR_SUCCESS);
    const DWORD n = GetEnvironmentVariableW(wname.c_str(), value.data(), static_cast<DWORD>(value.size()));
    if (n == 0 && GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
    // On success n leaves out the closing NUL; when the buffer is too small, n includes it. A
    // 256-character value returns 257 at first, then 256 with the resized buffer.
    if (n < value.size()) {
      value.resize(n);
      break;
    }
    value.resize(n);
  }
  // WideCharToMultiByte treats an input length of 0 as an error, so an empty value is answered
  // here.
  if (value.empty()) return std::string();
  const int len = WideCharToMultiByte(CP_UTF8, 0, value.data(), static_cast<int>(value.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(len), '\0');
  WideCharToMultiByte(CP_UTF8, 0, value.data(), static_cast<int>(value.size()), out.data(), len, nullptr, nullptr);
  return out;
#else
  const char* value = std::getenv(name);
  if (!value) return std::nullopt;
  return std::string(value);
#endif
}

}  // namespace data_dir
