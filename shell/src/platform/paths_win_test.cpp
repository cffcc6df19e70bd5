/*
 * Checks the Windows path functions and AppendFile against real files, with a fresh TempDir in
 * each test. Expected paths are built on canonical_dir, which gives the folder's extended-length
 * form, because the temporary folder may itself be spelled in another way. Set-up and most
 * cross-checks go through win_test helpers, so that a fault in a platform function does not hide
 * itself. Where Wine handles links to folders differently, the tests skip just the expectations
 * concerned.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include "platform/file.h"
#include "platform/paths.h"
#include "platform/win32_text.h"
#include "support/testing.h"
#include "windows/junction.h"

namespace fs = std::filesystem;
using platform::win32::narrow;
using testing_support::TempDir;

namespace {

// Searching backwards from position 0 can match only at the start, so a long string is not
// scanned.
bool starts_with(const std::wstring& s, const std::wstring& prefix) { return s.rfind(prefix, 0) == 0; }
bool ends_with(const std::wstring& s, const std::wstring& suffix) {
  // The size check comes first because the unsigned subtraction would wrap for a suffix longer
  // than the string.
  return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// The test's temporary folder in its canonical spelling, without the prefix.
std::wstring canonical_dir(const TempDir& dir) {
  auto c = platform::canonical_path(dir.path());
  // Throws because gtest's ASSERT macros work only in functions that return void.
  if (!c) throw std::runtime_error(c.error());
  return c->native();
}

TEST(WinPaths, Utf8TextRoundTrips) {
  // 15 bytes that must become 10 wide characters: C3 A9 is one character and the last six bytes
  // are two. Widening byte by byte would give 15.
  const std::string utf8 = "C:\\caf\xC3\xA9\\\xE6\x97\xA5\xE6\x9C\xAC";
  const fs::path p = platform::path_from_utf8(utf8);
  EXPECT_EQ(p.native(), L"C:\\caf\u00e9\\\u65e5\u672c");
  EXPECT_EQ(platform::path_to_utf8(p), utf8);
  // A lone surrogate has no UTF-8 form and becomes EF BF BD, which is U+FFFD, so this direction
  // loses the original name.
  EXPECT_EQ(platform::path_to_utf8(fs::path(L"a\xD800z")), "a\xEF\xBF\xBDz");
}

TEST(WinPaths, CanonicalFormOfAFileAndAFolderIsExtendedLength) {
  TempDir dir;
  const fs::path folder = dir.path() / fs::path(L"d\u00e9p\u00f4t");
  const fs::path file = folder / fs::path(L"\u65e5\u672c.txt");
  win_test::make_dirs(folder);
  win_test::write_file(file, "x");
  const std::wstring base = canonical_dir(dir);
  ASSERT_TRUE(starts_with(base, L"\\\\?\\")) << narrow(base);

  struct Case {
    fs::path in;
    std::wstring expected;
  } cases[] = {
      {folder, base + L"\\d\u00e9p\u00f4t"},
      {file, base + L"\\d\u00e9p\u00f4t\\\u65e5\u672c.txt"},
      {folder / ".." / fs::path(L"d\u00e9p\u00f4t") / ".", base + L"\\d\u00e9p\u00f4t"},
      // A path already in the extended-length form reads the same.
      {fs::path(base + L"\\d\u00e9p\u00f4t\\\u65e5\u672c.txt"), base + L"\\d\u00e9p\u00f4t\\\u65e5\u672c.txt"},
  };
  // The input with ".." and "." must give the same text as the plain folder, since the canonical
  // form is what callers can compare.
  for (const auto& c : cases) {
    auto r = platform::canonical_path(c.in);
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(r->native(), c.expected) << narrow(c.in.native());
  }

  // Relative to the working directory.
  wchar_t old[MAX_PATH];
  GetCurrentDirectoryW(MAX_PATH, old);
  ASSERT_TRUE(SetCurrentDirectoryW(folder.c_str()));
  auto rel = platform::canonical_path(fs::path(L"\u65e5\u672c.txt"));
  // Restored before the result is asserted: a failed ASSERT leaves the test at once, and the
  // process would stay in the temporary folder.
  SetCurrentDirectoryW(old);
  ASSERT_TRUE(rel) << rel.error();
  EXPECT_EQ(rel->native(), cases[1].expected);

  // A missing last name gives error 2 and a missing parent error 3. The empty path never reaches
  // the file system: canonical_path answers it with error 2 itself.
  for (const fs::path& missing : {dir.path() / "missing", dir.path() / "missing" / "deeper", fs::path()}) {
    auto r = platform::canonical_path(missing);
    ASSERT_FALSE(r) << narrow(missing.native());
    EXPECT_TRUE(r.error().ends_with("(os error 2)") || r.error().ends_with("(os error 3)")) << r.error();
  }
}

TEST(WinPaths, CanonicalFollowsJunctions) {
  TempDir dir;
  win_test::make_dirs(dir.path() / "real" / "inner");
  // The junction's target is passed as a plain drive path: \\?\C:\x becomes C:\x.
  win_test::ScopedJunction link(dir.path() / "link", canonical_dir(dir).substr(4) + L"\\real");
  auto r = platform::canonical_path(dir.path() / "link" / "inner");
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(r->native(), canonical_dir(dir) + L"\\real\\inner");
}

TEST(WinPaths, ExistsAndIsDirectoryFollowJunctionsAndTakeTheExtendedForm) {
  TempDir dir;
  win_test::make_dirs(dir.path() / "real");
  win_test::make_dirs(dir.path() / "gone");
  win_test::write_file(dir.path() / "file", "x");
  win_test::ScopedJunction link(dir.path() / "link", canonical_dir(dir).substr(4) + L"\\real");
  win_test::ScopedJunction dangling(dir.path() / "dangling", canonical_dir(dir).substr(4) + L"\\gone");
  // Removed only once the junction to it exists, which leaves that junction leading nowhere.
  ASSERT_TRUE(RemoveDirectoryW((dir.path() / "gone").c_str()));
  const struct {
    fs::path p;
    bool exists, dir, link;
  } cases[] = {
      {dir.path() / "real", true, true, false},
      {fs::path(canonical_dir(dir) + L"\\real"), true, true, false},
      {dir.path() / "link", true, true, true},
      {dir.path() / "dangling", false, false, true},
      {dir.path() / "file", true, false, false},
      {fs::path(canonical_dir(dir) + L"\\file"), true, false, false},
      {dir.path() / "missing", false, false, false},
  };
  // The dangling junction tells the queries apart: its own attributes carry the directory bit, so
  // is_directory must open the target to answer false, while is_link must not follow it and
  // answers true.
  for (const auto& c : cases) {
    EXPECT_EQ(platform::exists(c.p), c.exists) << narrow(c.p.native());
    EXPECT_EQ(platform::is_directory(c.p), c.dir) << narrow(c.p.native());
    // Wine shows no entry at all for a host link whose target is gone.
    if (c.link && !c.exists && win_test::under_wine()) continue;
    EXPECT_EQ(platform::is_link(c.p), c.link) << narrow(c.p.native());
  }
}

TEST(WinPaths, LongPathsWorkEndToEnd) {
  TempDir dir;
  fs::path deep = dir.path();
  // Each name stays below the 255-character limit for a single component, so only the length of
  // the whole path is put to the test.
  for (int i = 0; i < 4; ++i) deep /= fs::path(win_test::long_name(90));
  const fs::path file = deep / "sidecar.log";
  // Well past MAX_PATH, which is 260, so a function that skipped the extended-length form would
  // normally fail below.
  ASSERT_GT(file.native().size(), 360u);
  win_test::make_dirs(deep);

  EXPECT_FALSE(platform::exists(file));
  auto log = platform::AppendFile::open(file);
  ASSERT_TRUE(log) << log.error();
  EXPECT_TRUE(platform::exists(file));
  EXPECT_TRUE(log->write_all("first\n"));
  auto read = platform::read_file_shared(file);
  ASSERT_TRUE(read) << read.error();
  EXPECT_EQ(*read, "first\n");

  auto c = platform::canonical_path(file);
  ASSERT_TRUE(c) << c.error();
  EXPECT_TRUE(ends_with(c->native(), L"\\sidecar.log"));
  // Guards against a canonical form cut short at a fixed buffer size.
  EXPECT_GT(c->native().size(), 360u);

  const fs::path moved = dir.path() / fs::path(win_test::long_name(200));
  // Renames the topmost of the four nested folders, so everything below moves along and the old
  // file path must stop resolving.
  auto renamed = platform::rename_path(dir.path() / fs::path(win_test::long_name(90)), moved);
  ASSERT_TRUE(renamed) << renamed.error();
  EXPECT_FALSE(win_test::exists(file));
  *log = std::move(*platform::AppendFile::open(dir.path() / "other"));  // release the moved file

  EXPECT_TRUE(platform::is_directory(moved));
  auto removed = platform::remove_tree(moved);
  ASSERT_TRUE(removed) << removed.error();
  EXPECT_FALSE(win_test::exists(moved));
}

TEST(WinPaths, RemoveTreeRemovesJunctionsWithoutFollowingThem) {
  TempDir dir;
  const fs::path outside = dir.path() / "outside";
  win_test::make_dirs(outside / "keep");
  win_test::write_file(outside / "keep" / "precious.txt", "keep me");
  // Both junctions lead to this folder, whose file must outlive every removal below.
  const std::wstring outside_text = canonical_dir(dir).substr(4) + L"\\outside";

  const fs::path tree = dir.path() / "tree";
  win_test::make_dirs(tree / "sub");
  win_test::write_file(tree / "sub" / "file.txt", "x");
  win_test::ScopedJunction inner(tree / "sub" / "inner-link", outside_text);
  // One junction lies inside the tree and is met during the walk; the other is handed to
  // remove_tree itself. Each takes its own way into remove_entry.
  win_test::ScopedJunction top(dir.path() / "top-link", outside_text);
  // A read-only file goes as well.
  win_test::write_file(tree / "ro.txt", "x");
  // DeleteFileW refuses a read-only file with access denied, which makes delete_file clear the
  // attribute and try again.
  SetFileAttributesW(platform::win32::api_path(tree / "ro.txt").c_str(), FILE_ATTRIBUTE_READONLY);

  for (const fs::path& p : {tree, dir.path() / "top-link"}) {
    auto r = platform::remove_tree(p);
    // Checked before the result and also under Wine, because following a link would destroy data
    // whether or not the call reports success.
    EXPECT_TRUE(win_test::exists(outside / "keep" / "precious.txt")) << narrow(p.native());
    // Wine 8 cannot remove a link to a folder; it must still not follow it.
    if (win_test::under_wine()) continue;
    ASSERT_TRUE(r) << r.error();
    EXPECT_FALSE(win_test::exists(p)) << narrow(p.native());
  }
  // These hold even where a link could not be removed, as remove_entry goes on with the other
  // entries after a failure.
  EXPECT_FALSE(win_test::exists(tree / "sub" / "file.txt"));
  EXPECT_FALSE(win_test::exists(tree / "ro.txt"));

  // A missing path is a failure here, unlike with std::filesystem::remove_all, which counts it as
  // nothing removed.
  auto missing = platform::remove_tree(dir.path() / "missing");
  ASSERT_FALSE(missing);
  EXPECT_TRUE(missing.error().ends_with("(os error 2)")) << missing.error();
}

TEST(WinPaths, TheLogIsSharedWithReadersRenamersAndDeleters) {
  TempDir dir;
  const fs::path path = dir.path() / fs::path(L"j\u00f6urnal.log");
  auto log = platform::AppendFile::open(path);
  ASSERT_TRUE(log) << log.error();
  ASSERT_TRUE(log->write_all("[out] one\n"));

  // A reader that holds the file open while the appends go on.
  const HANDLE reader = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(reader, INVALID_HANDLE_VALUE);
  ASSERT_TRUE(log->write_all("[err] two\n"));
  // A second writer (another backend's pumps) appends, never overwrites.
  auto second = platform::AppendFile::open(path);
  ASSERT_TRUE(second) << second.error();
  ASSERT_TRUE(second->write_all("[out] three\n"));
  // The first two lines take 20 bytes. A writer keeping its own offset would put this one at byte
  // 20, over the line from the second writer.
  ASSERT_TRUE(log->write_all("[out] four\n"));
  char buf[256];
  DWORD got = 0;
  // One read from the start suffices: the four lines are 43 bytes and the buffer holds 256.
  ASSERT_TRUE(ReadFile(reader, buf, sizeof buf, &got, nullptr));
  EXPECT_EQ(std::string(buf, got), "[out] one\n[err] two\n[out] three\n[out] four\n");
  auto whole = platform::read_file_shared(path);
  ASSERT_TRUE(whole) << whole.error();
  EXPECT_EQ(*whole, std::string(buf, got));

  // Rotation renames it while all of them hold it open; writes follow the file.
  const fs::path older = dir.path() / fs::path(L"j\u00f6urnal.log.1");
  // Works only if every open handle shares delete access, as Windows counts a rename as a deletion
  // of the old name.
  ASSERT_TRUE(MoveFileExW(path.c_str(), older.c_str(), MOVEFILE_REPLACE_EXISTING)) << platform::win32::last_error_text();
  // The handle belongs to the file and not to its name, so the line lands in the renamed file.
  ASSERT_TRUE(log->write_all("[out] five\n"));
  EXPECT_TRUE(platform::read_file_shared(older)->ends_with("[out] five\n"));
  CloseHandle(reader);
  // Both writers still have the file open, so this also shows that their handles allow deletion.
  ASSERT_TRUE(DeleteFileW(older.c_str())) << platform::win32::last_error_text();
}

TEST(WinPaths, RenameMovesAFolderInOneStepOrFails) {
  TempDir dir;
  const fs::path legacy = dir.path() / fs::path(L"Quillst\u00e9ad");
  win_test::make_dirs(legacy);
  win_test::write_file(legacy / "profile.db", "data");
  win_test::make_dirs(dir.path() / "taken");

  // A rename does not create missing parent folders; it fails with error 3, path not found.
  auto no_parent = platform::rename_path(legacy, dir.path() / "missing" / "Corvane");
  ASSERT_FALSE(no_parent);
  EXPECT_TRUE(no_parent.error().ends_with("(os error 3)")) << no_parent.error();
  // MoveFileExW is called without the replace flag, so even an empty folder in the way stops the
  // rename.
  auto existing = platform::rename_path(legacy, dir.path() / "taken");
  ASSERT_FALSE(existing);
  // After two failed attempts the source must still be whole, or a caller could not simply retry.
  EXPECT_TRUE(win_test::exists(legacy / "profile.db"));

  auto ok = platform::rename_path(legacy, dir.path() / fs::path(L"C\u00f6rvane"));
  ASSERT_TRUE(ok) << ok.error();
  EXPECT_FALSE(win_test::exists(legacy));
  // Reading through the new name shows that the contents moved with the folder.
  EXPECT_EQ(*platform::read_file_shared(dir.path() / fs::path(L"C\u00f6rvane") / "profile.db"), "data");
}

}  // namespace
