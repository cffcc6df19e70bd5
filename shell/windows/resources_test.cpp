// Reads the program's own Windows resources back, as Explorer and the
// installer see them.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/process.h"
#include "platform/win32_text.h"

namespace {

using platform::win32::narrow;

// Checks the version block, icon and manifest built into the running test program. The version
// test loads the whole block through version_info() and looks up values inside that buffer, so the
// buffer must outlive the pointers into it. The icon and manifest tests fetch raw bytes with
// resource_bytes() and compare them with the icon file or search them as text. Both helpers return
// something empty on failure, which the tests assert against before they read further.
std::vector<char> version_info() {
  const std::wstring exe = platform::current_exe()->native();
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(exe.c_str(), &ignored);
  std::vector<char> data(size);
  if (!size || !GetFileVersionInfoW(exe.c_str(), 0, size, data.data())) data.clear();
  return data;
}

// len counts characters with the terminating NUL, so "0.1.101" comes back as 8 and is cut to 7.
// The len test guards value[len - 1] against an empty value. A missing key gives nullopt.
std::optional<std::string> version_string(std::vector<char>& info, const std::wstring& query) {
  wchar_t* value = nullptr;
  UINT len = 0;
  if (!VerQueryValueW(info.data(), query.c_str(), reinterpret_cast<void**>(&value), &len) || !value) return std::nullopt;
  return narrow(std::wstring(value, len && value[len - 1] == L'\0' ? len - 1 : len));
}

// A null module means the running program. The bytes are copied out; a resource that is not found
// gives an empty string.
std::string resource_bytes(LPCWSTR name, LPCWSTR type) {
  const HRSRC r = FindResourceW(nullptr, name, type);
  if (!r) return {};
  const HGLOBAL g = LoadResource(nullptr, r);
  return std::string(static_cast<const char*>(LockResource(g)), SizeofResource(nullptr, r));
}

TEST(WindowsResources, VersionBlock) {
  auto info = version_info();
  ASSERT_FALSE(info.empty());
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT len = 0;
  ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &len));
  ASSERT_EQ(len, sizeof(VS_FIXEDFILEINFO));
  EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
  // Each DWORD packs two 16-bit parts, the higher first: 0 and 1 give 0x00000001, 101 (0x65) and 0
  // give 0x00650000. A new version number has to change these four values too.
  EXPECT_EQ(fixed->dwFileVersionMS, 0x00000001u);  // 0.1
  EXPECT_EQ(fixed->dwFileVersionLS, 0x00650000u);  // 101.0
  EXPECT_EQ(fixed->dwProductVersionMS, 0x00000001u);
  EXPECT_EQ(fixed->dwProductVersionLS, 0x00650000u);
  EXPECT_EQ(fixed->dwFileFlagsMask, 0x3Fu);
  EXPECT_EQ(fixed->dwFileFlags, 0u);
  EXPECT_EQ(fixed->dwFileOS, static_cast<DWORD>(VOS_NT_WINDOWS32));
  EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));
  EXPECT_EQ(fixed->dwFileSubtype, 0u);

  WORD* translation = nullptr;
  ASSERT_TRUE(VerQueryValueW(info.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation), &len));
  // For this binary value len is in bytes: two WORDs, so exactly one language and code page pair.
  ASSERT_EQ(len, 4u);
  EXPECT_EQ(translation[0], 0x0000);
  EXPECT_EQ(translation[1], 0x04B0);

  const std::pair<const wchar_t*, const char*> strings[] = {
      {L"CompanyName", "corvane"},      {L"FileDescription", "Corvane"}, {L"FileVersion", CORVANE_VERSION},
      {L"ProductName", "Corvane"},      {L"ProductVersion", CORVANE_VERSION},
  };
  // Ties the macro to the numbers checked above, so that the text and the binary version cannot
  // drift apart.
  EXPECT_STREQ(CORVANE_VERSION, "0.1.101");
  for (const auto& [key, expected] : strings) {
    // The block name is the translation pair in hex, 0000 and 04b0. The same keys under 040904b0
    // have to be absent.
    EXPECT_EQ(version_string(info, std::wstring(L"\\StringFileInfo\\000004b0\\") + key), std::optional<std::string>(expected))
        << narrow(key);
    EXPECT_EQ(version_string(info, std::wstring(L"\\StringFileInfo\\040904b0\\") + key), std::nullopt) << narrow(key);
  }
  for (const wchar_t* absent : {L"LegalCopyright", L"OriginalFilename", L"InternalName", L"Comments"})
    EXPECT_EQ(version_string(info, std::wstring(L"\\StringFileInfo\\000004b0\\") + absent), std::nullopt) << narrow(absent);
}

#pragma pack(push, 2)
// Packing to 2 makes this 14 bytes, as stored in the resource; default alignment would pad it to
// 16. An entry in the icon file is 16 bytes, because it ends in a 4-byte offset where this has a
// 2-byte id.
struct GroupEntry {
  BYTE width, height, colors, reserved;
  WORD planes, bit_count;
  DWORD bytes;
  WORD id;
};
#pragma pack(pop)

TEST(WindowsResources, IconGroup32512HoldsTheSixImagesInOrder) {
  const std::string group = resource_bytes(MAKEINTRESOURCEW(32512), RT_GROUP_ICON);
  ASSERT_GE(group.size(), 6u);
  WORD header[3];
  std::memcpy(header, group.data(), sizeof header);
  EXPECT_EQ(header[1], 1);  // icons
  ASSERT_EQ(header[2], 6);
  ASSERT_EQ(group.size(), 6 + 6 * sizeof(GroupEntry));

  std::ifstream in(CORVANE_ICON_FILE, std::ios::binary);
  const std::string ico((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GT(ico.size(), 6u + 6 * 16);
  const int sizes[] = {32, 16, 24, 48, 64, 256};
  for (int i = 0; i < 6; ++i) {
    GroupEntry e;
    std::memcpy(&e, group.data() + 6 + i * sizeof(GroupEntry), sizeof e);
    // Width and height are single bytes, so 256 does not fit and is stored as 0.
    EXPECT_EQ(e.width == 0 ? 256 : e.width, sizes[i]) << i;
    EXPECT_EQ(e.height == 0 ? 256 : e.height, sizes[i]) << i;
    EXPECT_EQ(e.bit_count, 32) << i;
    // The image itself is the icon file's, byte for byte.
    DWORD size = 0, offset = 0;
    // Entry i of the file starts at 6 + i * 16, with the size at byte 8 and the offset at byte 12:
    // for i = 1, bytes 30 and 34. Equal indexes on both sides also pin the order.
    std::memcpy(&size, ico.data() + 6 + i * 16 + 8, 4);
    std::memcpy(&offset, ico.data() + 6 + i * 16 + 12, 4);
    EXPECT_EQ(resource_bytes(MAKEINTRESOURCEW(e.id), RT_ICON), ico.substr(offset, size)) << i;
  }
  // It is the program's icon: the shell's first icon group.
  EXPECT_TRUE(LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(32512)));
}

// count carries the address of the caller's int. Returning TRUE keeps the enumeration going to the
// last name.
BOOL CALLBACK count_name(HMODULE, LPCWSTR, LPWSTR, LONG_PTR count) {
  ++*reinterpret_cast<int*>(count);
  return TRUE;
}

TEST(WindowsResources, ManifestNamesOnlyCommonControls6) {
  int manifests = 0;
  EnumResourceNamesW(nullptr, RT_MANIFEST, count_name, reinterpret_cast<LONG_PTR>(&manifests));
  EXPECT_EQ(manifests, 1);
  const std::string m = resource_bytes(MAKEINTRESOURCEW(1), RT_MANIFEST);
  ASSERT_FALSE(m.empty());
  for (const char* part : {"type=\"win32\"", "name=\"Microsoft.Windows.Common-Controls\"", "version=\"6.0.0.0\"",
                           "processorArchitecture=\"*\"", "publicKeyToken=\"6595b64144ccf1df\"", "language=\"*\""})
    EXPECT_NE(m.find(part), std::string::npos) << part;
  for (const char* absent : {"requestedExecutionLevel", "dpiAware", "dpiAwareness", "trustInfo", "compatibility"})
    EXPECT_EQ(m.find(absent), std::string::npos) << absent;
  std::size_t identities = 0;
  // The opening "<" leaves closing tags out of the count. With a single identity, the attributes
  // found above cannot be spread over several.
  for (std::size_t p = m.find("<assemblyIdentity"); p != std::string::npos; p = m.find("<assemblyIdentity", p + 1))
    ++identities;
  EXPECT_EQ(identities, 1u);
}

}  // namespace
