// The install on Windows: a new file beside the target, flushed and renamed
// over it; a target in use (a running program) is moved aside first.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/paths.h"
#include "platform/random.h"
#include "platform/win32_text.h"
#include "updater/updater.h"

namespace updater {

namespace {

using platform::win32::error_text;

constexpr DWORD kMoveFlags = MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH;

std::string fail_text(const std::string& what, DWORD code) { return what + ": " + error_text(code); }

// Writes `data` to a new file at `path` and flushes it to the disk; the
// error code on failure (the file then removed).
DWORD write_new_file(const std::wstring& path, const std::string& data) {
  const HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return GetLastError();
  DWORD error = ERROR_SUCCESS;
  for (std::size_t done = 0; done < data.size() && error == ERROR_SUCCESS;) {
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(data.size() - done, 1u << 30));
    DWORD wrote = 0;
    if (!WriteFile(h, data.data() + done, want, &wrote, nullptr)) error = GetLastError();
    done += wrote;
  }
  if (error == ERROR_SUCCESS && !FlushFileBuffers(h)) error = GetLastError();
  if (!CloseHandle(h) && error == ERROR_SUCCESS) error = GetLastError();
  if (error != ERROR_SUCCESS) DeleteFileW(path.c_str());
  return error;
}

}  // namespace

Outcome<bool> install(const std::string& data, const std::filesystem::path& target_in) {
  using R = Outcome<bool>;
  namespace fs = std::filesystem;
  const std::string shown = platform::path_to_utf8(target_in);
  fs::path target = target_in;
  if (platform::exists(target_in)) {
    auto real = platform::canonical_path(target_in);
    if (!real) return R::fail("cannot resolve " + shown + ": " + real.error());
    target = std::move(*real);
  }
  const std::wstring path = platform::win32::api_path(target);
  const std::wstring aside = path + L".old";
  // An earlier install's leftover; it stays while a program still runs from it.
  DeleteFileW(aside.c_str());

  std::uint64_t nonce = 0;
  if (auto random = platform::random_bytes(&nonce, sizeof nonce); !random)
    return R::fail("cannot name the new program file: " + random.error());
  wchar_t suffix[24];
  std::swprintf(suffix, 24, L".update-%016llx", static_cast<unsigned long long>(nonce));
  const fs::path where(path);
  const std::wstring fresh = (where.parent_path() / (L"." + where.filename().native() + suffix)).native();
  if (const DWORD error = write_new_file(fresh, data); error != ERROR_SUCCESS)
    return R::fail(fail_text("cannot write the new program file in " + platform::path_to_utf8(target.parent_path()),
                             error));

  if (MoveFileExW(fresh.c_str(), path.c_str(), kMoveFlags)) return R{true, {}};
  DWORD error = GetLastError();
  const DWORD attrs = GetFileAttributesW(path.c_str());
  const bool in_use = (error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION) &&
                      attrs != INVALID_FILE_ATTRIBUTES && !(attrs & FILE_ATTRIBUTE_DIRECTORY);
  if (in_use && MoveFileExW(path.c_str(), aside.c_str(), kMoveFlags)) {
    if (MoveFileExW(fresh.c_str(), path.c_str(), kMoveFlags)) {
      DeleteFileW(aside.c_str());  // fails while the old program runs
      return R{true, {}};
    }
    error = GetLastError();
    MoveFileExW(aside.c_str(), path.c_str(), MOVEFILE_WRITE_THROUGH);  // the old program back in place
  }
  DeleteFileW(fresh.c_str());
  return R::fail(fail_text("cannot replace " + shown, error));
}

}  // namespace updater
