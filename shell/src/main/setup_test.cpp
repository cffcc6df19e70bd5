/*
 * Checks the autostart argument match, the compiled application context and the tray tooltip as
 * plain values, without creating a window or a tray.
 */
#include <gtest/gtest.h>

#include "main/context.h"
#include "main/setup.h"

namespace {

// The match is on the whole argument, case included and without trimming, so --autostart=1 and a
// version with a stray space do not count. An empty list is simply false.
TEST(AutostartMarker, OnlyTheExactArgumentCounts) {
  struct Case {
    std::vector<std::string> args;
    bool autostart;
  };
  const Case cases[] = {
      {{"corvane", "--autostart"}, true},
      {{"--autostart"}, true},  // the program path is an argument too
      {{"corvane", "--other", "--autostart"}, true},
      {{"corvane"}, false},
      {{"corvane", "--AUTOSTART"}, false},
      {{"corvane", "--Autostart"}, false},
      {{"corvane", "--autostart=1"}, false},
      {{"corvane", " --autostart"}, false},
      {{"corvane", "--autostart "}, false},
      {{"corvane", "-autostart"}, false},
      {{}, false},
  };
  for (const auto& c : cases) {
    std::string joined;
    // The brackets make leading and trailing spaces visible in a failure message.
    for (auto& a : c.args) joined += "[" + a + "]";
    EXPECT_EQ(shell::is_autostart_launch(c.args), c.autostart) << joined;
  }
}

TEST(AppContext, CompiledConfiguration) {
  desktop::Context context = shell::build_app_context();
  EXPECT_EQ(context.package.product_name, "Corvane");
  EXPECT_EQ(context.package.version, "0.1.101");
  EXPECT_EQ(context.package.identifier, "app.corvane");
  EXPECT_EQ(context.package.description, "Corvane - desktop app");
  EXPECT_EQ(context.package.package_name, "corvane");
  EXPECT_EQ(context.package.authors.size(), 1u);

  // Stops the test before the first element is read from an empty list.
  ASSERT_EQ(context.windows.size(), 1u);
  const auto& w = context.windows[0];
  EXPECT_EQ(w.label, "main");
  EXPECT_EQ(w.url, "index.html");
  EXPECT_EQ(w.title, "Corvane");
  EXPECT_EQ(std::make_pair(w.width, w.height), std::make_pair(1400, 900));
  EXPECT_EQ(std::make_pair(w.min_width, w.min_height), std::make_pair(1100, 700));
  // The window starts hidden so that on_setup can decide; if it were visible, a sign-in launch
  // would show it before staying in the tray.
  EXPECT_FALSE(w.visible);
  EXPECT_FALSE(w.drag_drop_enabled);
  EXPECT_EQ(w.background.r, 250);
  EXPECT_EQ(w.background.g, 247);
  EXPECT_EQ(w.background.b, 240);
  EXPECT_EQ(w.background.a, 255);

  ASSERT_TRUE(context.default_window_icon.has_value());
  EXPECT_EQ(context.default_window_icon->width, 32);
  EXPECT_EQ(context.default_window_icon->height, 32);
  // 32 x 32 pixels at four bytes each is 4096.
  EXPECT_EQ(context.default_window_icon->rgba.size(), 4096u);

  EXPECT_FALSE(context.dev_url.has_value());
  ASSERT_TRUE(context.serve_asset);
}

TEST(Tray, TooltipText) {
  EXPECT_STREQ(shell::kTrayTooltip, "Corvane \xE2\x80\x94 job application automator");
  // The text has 35 characters, but the dash takes three bytes in UTF-8, which gives 37.
  EXPECT_EQ(std::string(shell::kTrayTooltip).size(), 37u);
}

}  // namespace
