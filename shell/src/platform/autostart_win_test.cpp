/*
 * Works on the current user's real registry, under a value name built from the process id so that
 * runs side by side do not collide. The helpers for the Run value and the approval use the
 * registry directly, which checks the code under test from outside. TearDown removes both values
 * even when an assertion ended the test early.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

#include "platform/autostart.h"
#include "platform/win32_text.h"

namespace fs = std::filesystem;
using namespace platform;

namespace {

// A value name of its own per run, removed afterwards.
struct AutostartTest : ::testing::Test {
  std::string name = "CorvaneTest-" + std::to_string(GetCurrentProcessId());
  // Built from name, so it must be declared after it.
  std::wstring wname = win32::widen(name);
  void TearDown() override { (void)autostart::disable(name); }

  std::optional<std::wstring> run_value() const {
    wchar_t buf[4096];
    DWORD size = sizeof buf;
    if (RegGetValueW(HKEY_CURRENT_USER, autostart::kRunKey, wname.c_str(), RRF_RT_REG_SZ, nullptr, buf, &size) !=
        ERROR_SUCCESS)
      return std::nullopt;
    // RegGetValueW makes sure the string is null-terminated, so the buffer can be read as one.
    return std::wstring(buf);
  }
  bool approval_present() const {
    return RegGetValueW(HKEY_CURRENT_USER, autostart::kApprovedKey, wname.c_str(), RRF_RT_ANY, nullptr, nullptr,
                        nullptr) == ERROR_SUCCESS;
  }
  void set_approval(std::vector<BYTE> data) const {
    ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, autostart::kApprovedKey, wname.c_str(), REG_BINARY, data.data(),
                              static_cast<DWORD>(data.size())),
              ERROR_SUCCESS);
  }
  bool enabled() const {
    auto r = autostart::is_enabled(name);
    // Throws so that a registry error fails the test instead of passing for disabled.
    if (!r) throw std::runtime_error(r.error());
    return *r;
  }
};

TEST_F(AutostartTest, RunValueRoundTrip) {
  // Has a space and non-ASCII characters, to show that the path is quoted and stored unchanged.
  const fs::path exe = fs::path(L"C:\\Program Files\\Corv\u00e4ne \u65e5\u672c\\corvane.exe");
  EXPECT_FALSE(enabled());
  ASSERT_TRUE(autostart::enable(name, exe));
  EXPECT_EQ(run_value(), std::optional<std::wstring>(L"\"C:\\Program Files\\Corv\u00e4ne \u65e5\u672c\\corvane.exe\" --autostart"));
  EXPECT_TRUE(enabled());
  ASSERT_TRUE(autostart::disable(name));
  EXPECT_EQ(run_value(), std::nullopt);
  EXPECT_FALSE(enabled());
  EXPECT_TRUE(autostart::disable(name)) << "nothing left to remove is fine";
}

TEST_F(AutostartTest, StartupApprovedEntryDecides) {
  // One leading byte plus these eleven gives the 12-byte entry.
  const std::vector<BYTE> tail(11, 0);
  struct Case {
    BYTE first;
    bool enabled;
  } cases[] = {{0x02, true}, {0x06, true}, {0x03, false}, {0x07, false}};
  // The Run value stays through the loop, so only the first approval byte decides the result.
  ASSERT_TRUE(autostart::enable(name, L"C:\\corvane.exe"));
  for (const auto& c : cases) {
    std::vector<BYTE> data{c.first};
    data.insert(data.end(), tail.begin(), tail.end());
    set_approval(data);
    EXPECT_EQ(enabled(), c.enabled) << int(c.first);
  }
  // Switched off by the user, then turned on again here: it counts again.
  ASSERT_TRUE(autostart::enable(name, L"C:\\corvane.exe"));
  EXPECT_FALSE(approval_present());
  EXPECT_TRUE(enabled());
  // An approval without a Run value is not an entry.
  set_approval({0x02, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  // Deleted directly, because disable would also remove the approval this check needs.
  ASSERT_EQ(RegDeleteKeyValueW(HKEY_CURRENT_USER, autostart::kRunKey, wname.c_str()), ERROR_SUCCESS);
  EXPECT_FALSE(enabled());
  // The Run value is already gone; disable must still go on to clear the approval.
  ASSERT_TRUE(autostart::disable(name));
  EXPECT_FALSE(approval_present());
}

}  // namespace
