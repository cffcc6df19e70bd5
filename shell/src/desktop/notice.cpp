/*
 * Both public calls start libnotify on demand through init, then either query the server or build,
 * show and release one notification, so no notification outlives its call.
 */
#include "desktop/notice.h"

#include <libnotify/notify.h>

namespace desktop {

namespace {

bool init(const std::string& app_name) {
  if (!notify_is_initted()) notify_init(app_name.c_str());
  return notify_is_initted();
}

}  // namespace

bool notices_available(const std::string& app_name) {
  if (!init(app_name)) return false;
  char* name = nullptr;
  // A server that answers counts as available; the returned name is ours to free.
  const bool ok = notify_get_server_info(&name, nullptr, nullptr, nullptr);
  g_free(name);
  return ok;
}

bool show_notice(const std::string& app_name, const Notice& notice, std::string* error) {
  if (!init(app_name)) {
    *error = "the notification service is not available";
    return false;
  }
  NotifyNotification* n = notify_notification_new(notice.title.c_str(), notice.body.empty() ? nullptr : notice.body.c_str(),
                                                  notice.icon.empty() ? nullptr : notice.icon.c_str());
  // init keeps the first name it was given, so the name is set per notification.
  notify_notification_set_app_name(n, app_name.c_str());
  GError* e = nullptr;
  const bool ok = notify_notification_show(n, &e);
  g_object_unref(n);
  if (!ok) {
    *error = std::string("couldn't show the notification: ") + (e ? e->message : "unknown error");
    g_clear_error(&e);
  }
  return ok;
}

}  // namespace desktop
