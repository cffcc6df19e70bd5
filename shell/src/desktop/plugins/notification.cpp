// Desktop notifications through the session's notification service.
#include <libnotify/notify.h>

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
    on_simple("is_permission_granted", [this](const AppPtr& app, const Invocation&) { return Json(available(app)); });
    on_simple("permission_state", [this](const AppPtr& app, const Invocation&) { return Json(state(app)); });
    on_simple("request_permission", [this](const AppPtr& app, const Invocation&) { return Json(state(app)); });
    on_simple("check_permissions", [this](const AppPtr& app, const Invocation&) {
      return Json{{"display", state(app)}};
    });
    on_simple("notify", [this](const AppPtr& app, const Invocation& inv) {
      show(app, inv.args.value("options", inv.args));
      return Json(nullptr);
    });
    on_simple("show", [this](const AppPtr& app, const Invocation& inv) {
      show(app, inv.args.value("options", inv.args));
      return Json(nullptr);
    });
    on_simple("batch", [this](const AppPtr& app, const Invocation& inv) {
      const Json list = inv.args.value("notifications", Json(nullptr));
      if (!list.is_array()) throw CommandError("argument `notifications` must be an array");
      for (const Json& n : list) show(app, n);
      return Json(nullptr);
    });
    for (const char* c : {"cancel", "get_active", "get_pending", "remove_active", "register_action_types",
                          "register_listener", "create_channel", "delete_channel", "list_channels"})
      unsupported(c);
  }

 private:
  bool init(const AppPtr& app) {
    if (!notify_is_initted()) notify_init(app->package_info().product_name.c_str());
    return notify_is_initted();
  }

  bool available(const AppPtr& app) {
    if (!init(app)) return false;
    char* name = nullptr;
    const bool ok = notify_get_server_info(&name, nullptr, nullptr, nullptr);
    g_free(name);
    return ok;
  }

  std::string state(const AppPtr& app) { return available(app) ? "granted" : "denied"; }

  void show(const AppPtr& app, const Json& options) {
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
    const std::string title = text("title"), body = text("body"), icon = text("icon");
    if (title.empty()) throw CommandError("the notification needs a title");
    if (!init(app)) throw CommandError("the notification service is not available");
    NotifyNotification* n =
        notify_notification_new(title.c_str(), body.empty() ? nullptr : body.c_str(), icon.empty() ? nullptr : icon.c_str());
    notify_notification_set_app_name(n, app->package_info().product_name.c_str());
    GError* error = nullptr;
    const bool ok = notify_notification_show(n, &error);
    g_object_unref(n);
    if (!ok) {
      std::string msg = error ? error->message : "unknown error";
      g_clear_error(&error);
      throw CommandError("couldn't show the notification: " + msg);
    }
  }
};

}  // namespace

std::unique_ptr<desktop::Plugin> make_notification_plugin() { return std::make_unique<NotificationPlugin>(); }

}  // namespace plugins
