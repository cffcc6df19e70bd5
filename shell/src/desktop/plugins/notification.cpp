// The pages' desktop notifications, each request checked whole before any of
// it is shown.
#include <vector>

#include "desktop/notice.h"
#include "desktop/plugins/command_plugin.h"
#include "desktop/plugins/plugins.h"
#include "platform/process.h"

namespace plugins {

namespace {

class NotificationPlugin final : public CommandPlugin {
 public:
  NotificationPlugin() : CommandPlugin("notification") {
    // There is no permission prompt here: notifications can be shown when a
    // notification service is running.
    on_simple("is_permission_granted", [](const AppPtr& app, const Invocation&) { return Json(available(app)); });
    on_simple("permission_state", [](const AppPtr& app, const Invocation&) { return Json(state(app)); });
    on_simple("request_permission", [](const AppPtr& app, const Invocation&) { return Json(state(app)); });
    on_simple("check_permissions", [](const AppPtr& app, const Invocation&) {
      return Json{{"display", state(app)}};
    });
    on_simple("notify", [](const AppPtr& app, const Invocation& inv) {
      show(app, {notice(inv.args.value("options", inv.args))});
      return Json(nullptr);
    });
    on_simple("show", [](const AppPtr& app, const Invocation& inv) {
      show(app, {notice(inv.args.value("options", inv.args))});
      return Json(nullptr);
    });
    on_simple("batch", [](const AppPtr& app, const Invocation& inv) {
      const Json list = inv.args.value("notifications", Json(nullptr));
      if (!list.is_array()) throw CommandError("argument `notifications` must be an array");
      // The whole batch is checked before any of it is shown.
      std::vector<desktop::Notice> notices;
      for (const Json& n : list) notices.push_back(notice(n));
      show(app, notices);
      return Json(nullptr);
    });
    for (const char* c : {"cancel", "get_active", "get_pending", "remove_active", "register_action_types",
                          "register_listener", "create_channel", "delete_channel", "list_channels"})
      unsupported(c);
  }

 private:
  static bool available(const AppPtr& app) { return desktop::notices_available(app->package_info().product_name); }

  static std::string state(const AppPtr& app) { return available(app) ? "granted" : "denied"; }

  // The notice a request's options describe, or the reason it is refused.
  static desktop::Notice notice(const Json& options) {
    if (!options.is_object()) throw CommandError("the notification must be an object");
    auto text = [&](const char* key) -> std::string {
      auto it = options.find(key);
      if (it == options.end() || !it->is_string()) return {};
      std::string value = it->get<std::string>();
      // The service would show the text only up to a NUL.
      if (platform::holds_nul(value)) throw CommandError(std::string("argument `") + key + "` " + platform::kNulRefused);
      return value;
    };
    if (options.contains("schedule") && !options["schedule"].is_null())
      throw CommandError("scheduled notifications are not supported on this platform");
    desktop::Notice n{text("title"), text("body"), text("icon")};
    if (n.title.empty()) throw CommandError("the notification needs a title");
    return n;
  }

  static void show(const AppPtr& app, const std::vector<desktop::Notice>& notices) {
    for (const desktop::Notice& n : notices) {
      std::string error;
      if (!desktop::show_notice(app->package_info().product_name, n, &error)) throw CommandError(error);
    }
  }
};

}  // namespace

std::unique_ptr<desktop::Plugin> make_notification_plugin() { return std::make_unique<NotificationPlugin>(); }

}  // namespace plugins
