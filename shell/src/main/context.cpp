/*
 * Fills one desktop::Context by hand with package data, a single window that starts hidden, its
 * icon, and a callback that fetches assets on request.
 */
#include "main/context.h"

#include "app_icon.h"
#include "assets/assets.h"
#include "build_config.h"

namespace shell {

desktop::Context build_app_context() {
  desktop::Context context;
  context.package = {"Corvane", kAppVersion, "app.corvane", "Corvane - desktop app", "corvane",
                     {"Corvane developers"}};

  desktop::WindowConfig main;
  main.label = "main";
  main.url = "index.html";
  main.title = "Corvane";
  main.width = 1400;
  main.height = 900;
  main.min_width = 1100;
  main.min_height = 700;
  main.visible = false;
  main.drag_drop_enabled = false;
  main.background = {250, 247, 240, 255};
  context.windows.push_back(main);

  desktop::Image icon;
  icon.width = 32;
  icon.height = 32;
  // At four bytes a pixel, 32 x 32 needs 4096 bytes, so the array and the two sizes must change
  // together.
  icon.rgba.assign(std::begin(kAppIconRgba), std::end(kAppIconRgba));
  context.default_window_icon = std::move(icon);

  context.serve_asset = [](const std::string& path) { return assets::serve(path); };
  if (build_config::kDevServer) context.dev_url = build_config::kDevUrl;
  return context;
}

}  // namespace shell
