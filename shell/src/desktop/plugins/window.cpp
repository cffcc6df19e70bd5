// The window and web-view queries (and the maximize toggle of a title-bar
// double click). The desktop layer names each window's GTK role after its label.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "desktop/plugins/command_plugin.h"
#include "desktop/plugins/plugins.h"

namespace plugins {

namespace {

// Returns the first toplevel whose role equals the label, or null. The list belongs to us and is
// freed here, but the windows in it are only borrowed, so the result must not be unreferenced.
GtkWindow* find_window(const std::string& label) {
  GList* list = gtk_window_list_toplevels();
  GtkWindow* found = nullptr;
  for (GList* l = list; l && !found; l = l->next) {
    const char* role = gtk_window_get_role(GTK_WINDOW(l->data));
    if (role && label == role) found = GTK_WINDOW(l->data);
  }
  g_list_free(list);
  return found;
}

// GTK lists every toplevel of the process, so a window counts only if it has a role and the app
// knows a window by that name.
std::vector<std::string> window_labels(const AppPtr& app) {
  std::vector<std::string> out;
  GList* list = gtk_window_list_toplevels();
  for (GList* l = list; l; l = l->next) {
    const char* role = gtk_window_get_role(GTK_WINDOW(l->data));
    if (role && app->get_window(role)) out.emplace_back(role);
  }
  g_list_free(list);
  return out;
}

// An explicit `label` argument wins; without one the command is about the window that sent it.
std::string target_label(const Invocation& inv) { return opt_string(inv, "label").value_or(inv.window_label); }

// Handlers that call this needn't check for null: an unknown label becomes the command's error.
GtkWindow* target(const Invocation& inv) {
  const std::string label = target_label(inv);
  GtkWindow* w = find_window(label);
  if (!w) throw CommandError("window not found: " + platform::excerpt(label));
  return w;
}

Json size(int w, int h) { return Json{{"width", w}, {"height", h}}; }
Json position(int x, int y) { return Json{{"x", x}, {"y", y}}; }

// A window that isn't realized has no GdkWindow yet. It then reports no flags, so the minimized,
// fullscreen and always-on-top queries answer false instead of failing.
GdkWindowState state(GtkWindow* w) {
  GdkWindow* gw = gtk_widget_get_window(GTK_WIDGET(w));
  return gw ? gdk_window_get_state(gw) : GdkWindowState(0);
}

// GDK measures monitors in application pixels, so every length is multiplied by the scale factor:
// a 1920 by 1080 geometry at scale 2 is reported as 3840 by 2160. No monitor becomes JSON null,
// which lets callers pass GDK's answer straight in.
Json monitor_json(GdkMonitor* m) {
  if (!m) return nullptr;
  GdkRectangle geo, work;
  gdk_monitor_get_geometry(m, &geo);
  gdk_monitor_get_workarea(m, &work);
  const int s = gdk_monitor_get_scale_factor(m);
  const char* model = gdk_monitor_get_model(m);
  return Json{{"name", model ? Json(model) : Json(nullptr)},
              {"size", size(geo.width * s, geo.height * s)},
              {"position", position(geo.x * s, geo.y * s)},
              {"workArea", {{"position", position(work.x * s, work.y * s)}, {"size", size(work.width * s, work.height * s)}}},
              {"scaleFactor", s}};
}

GdkDisplay* display() {
  GdkDisplay* d = gdk_display_get_default();
  if (!d) throw CommandError("no display is open");
  return d;
}

// Physical pixels, like the rest of the module's answers.
Json inner_size(GtkWindow* w) {
  // A window of 800 by 600 at scale 2 gives 1600 by 1200.
  int width = 0, height = 0;
  gtk_window_get_size(w, &width, &height);
  const int s = gtk_widget_get_scale_factor(GTK_WIDGET(w));
  return size(width * s, height * s);
}

// The window with its frame, in unscaled pixels, which callers must multiply themselves. It stays
// all zero for an unrealized window, and `outer_size` takes the zero width as the sign of that.
GdkRectangle frame(GtkWindow* w) {
  GdkRectangle r{0, 0, 0, 0};
  if (GdkWindow* gw = gtk_widget_get_window(GTK_WIDGET(w))) gdk_window_get_frame_extents(gw, &r);
  return r;
}

// The handlers keep no state of their own: each one asks GTK or GDK anew, so an answer reflects
// the window at the time of the call.
class WindowPlugin final : public CommandPlugin {
 public:
  WindowPlugin() : CommandPlugin("window") {
    // Registers a yes-or-no query: it finds the target window, applies `f` and answers with a JSON
    // boolean. `f` is captured by value because it has to outlive this constructor.
    auto flag = [this](const char* name, std::function<bool(GtkWindow*)> f) {
      on_simple(name, [f](const AppPtr&, const Invocation& inv) { return Json(f(target(inv))); });
    };
    flag("is_visible", [](GtkWindow* w) { return gtk_widget_get_visible(GTK_WIDGET(w)) != FALSE; });
    flag("is_focused", [](GtkWindow* w) { return gtk_window_is_active(w) != FALSE; });
    flag("is_enabled", [](GtkWindow* w) { return gtk_widget_get_sensitive(GTK_WIDGET(w)) != FALSE; });
    flag("is_decorated", [](GtkWindow* w) { return gtk_window_get_decorated(w) != FALSE; });
    flag("is_resizable", [](GtkWindow* w) { return gtk_window_get_resizable(w) != FALSE; });
    // Answers from the resizable setting, in line with `internal_toggle_maximize`, which leaves a
    // window that isn't resizable alone.
    flag("is_maximizable", [](GtkWindow* w) { return gtk_window_get_resizable(w) != FALSE; });
    // The answer is fixed, but the target is still looked up, so an unknown label is an error here
    // too.
    flag("is_minimizable", [](GtkWindow*) { return true; });
    flag("is_closable", [](GtkWindow* w) { return gtk_window_get_deletable(w) != FALSE; });
    flag("is_maximized", [](GtkWindow* w) { return gtk_window_is_maximized(w) != FALSE; });
    flag("is_minimized", [](GtkWindow* w) { return (state(w) & GDK_WINDOW_STATE_ICONIFIED) != 0; });
    flag("is_fullscreen", [](GtkWindow* w) { return (state(w) & GDK_WINDOW_STATE_FULLSCREEN) != 0; });
    flag("is_always_on_top", [](GtkWindow* w) { return (state(w) & GDK_WINDOW_STATE_ABOVE) != 0; });
    on_simple("title", [](const AppPtr&, const Invocation& inv) {
      const char* t = gtk_window_get_title(target(inv));
      // GTK returns null for a window without a title, and a string can't be built from null.
      return Json(t ? t : "");
    });
    on_simple("scale_factor", [](const AppPtr&, const Invocation& inv) {
      return Json(double(gtk_widget_get_scale_factor(GTK_WIDGET(target(inv)))));
    });
    on_simple("inner_size", [](const AppPtr&, const Invocation& inv) { return inner_size(target(inv)); });
    on_simple("outer_size", [](const AppPtr&, const Invocation& inv) {
      GtkWindow* w = target(inv);
      const int s = gtk_widget_get_scale_factor(GTK_WIDGET(w));
      GdkRectangle r = frame(w);
      // Without frame extents the inner size is the nearest answer, and it is already scaled.
      return r.width > 0 ? size(r.width * s, r.height * s) : inner_size(w);
    });
    on_simple("inner_position", [](const AppPtr&, const Invocation& inv) {
      GtkWindow* w = target(inv);
      int x = 0, y = 0;
      // An unrealized window leaves the position at 0, 0.
      if (GdkWindow* gw = gtk_widget_get_window(GTK_WIDGET(w))) gdk_window_get_origin(gw, &x, &y);
      const int s = gtk_widget_get_scale_factor(GTK_WIDGET(w));
      return position(x * s, y * s);
    });
    on_simple("outer_position", [](const AppPtr&, const Invocation& inv) {
      GtkWindow* w = target(inv);
      GdkRectangle r = frame(w);
      const int s = gtk_widget_get_scale_factor(GTK_WIDGET(w));
      return position(r.x * s, r.y * s);
    });
    on_simple("theme", [](const AppPtr&, const Invocation& inv) {
      // Called only for its error on an unknown label; the settings below are the same for all
      // windows.
      target(inv);
      GtkSettings* settings = gtk_settings_get_default();
      gboolean prefer_dark = FALSE;
      gchar* theme = nullptr;
      if (settings)
        g_object_get(settings, "gtk-application-prefer-dark-theme", &prefer_dark, "gtk-theme-name", &theme, nullptr);
      // Dark if the application asks for it or the theme's name says so: "Adwaita-dark" and
      // "Adwaita:dark" both count, plain "Adwaita" doesn't.
      const bool dark = prefer_dark || (theme && g_str_has_suffix(theme, "-dark")) ||
                        (theme && g_str_has_suffix(theme, ":dark"));
      // `g_object_get` hands over a copy of the string, and `g_free` accepts null if none was
      // read.
      g_free(theme);
      return Json(dark ? "dark" : "light");
    });
    on_simple("get_all_windows", [](const AppPtr& app, const Invocation&) { return Json(window_labels(app)); });
    on_simple("available_monitors", [](const AppPtr&, const Invocation&) {
      Json out = Json::array();
      GdkDisplay* d = display();
      for (int i = 0; i < gdk_display_get_n_monitors(d); ++i) out.push_back(monitor_json(gdk_display_get_monitor(d, i)));
      return out;
    });
    on_simple("primary_monitor", [](const AppPtr&, const Invocation&) {
      // GDK may know no primary monitor; the answer is then null.
      return monitor_json(gdk_display_get_primary_monitor(display()));
    });
    on_simple("current_monitor", [](const AppPtr&, const Invocation& inv) {
      GdkWindow* gw = gtk_widget_get_window(GTK_WIDGET(target(inv)));
      // An unrealized window is on no monitor yet, so the answer is null rather than an error.
      return gw ? monitor_json(gdk_display_get_monitor_at_window(display(), gw)) : Json(nullptr);
    });
    on_simple("monitor_from_point", [](const AppPtr&, const Invocation& inv) {
      const Json x = inv.args.value("x", Json(nullptr)), y = inv.args.value("y", Json(nullptr));
      // A missing argument was read as null, so this one test covers both absent and wrongly typed
      // values.
      if (!x.is_number() || !y.is_number()) throw CommandError("arguments `x` and `y` must be numbers");
      return monitor_json(gdk_display_get_monitor_at_point(display(), x.get<int>(), y.get<int>()));
    });
    on_simple("cursor_position", [](const AppPtr&, const Invocation&) {
      GdkSeat* seat = gdk_display_get_default_seat(display());
      GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
      if (!pointer) throw CommandError("there is no pointer device");
      int x = 0, y = 0;
      gdk_device_get_position(pointer, nullptr, &x, &y);
      return position(x, y);
    });
    on_simple("internal_toggle_maximize", [](const AppPtr&, const Invocation& inv) {
      GtkWindow* w = target(inv);
      // A window that isn't resizable is left as it is, and the command still succeeds.
      if (gtk_window_get_resizable(w)) {
        if (gtk_window_is_maximized(w))
          gtk_window_unmaximize(w);
        else
          gtk_window_maximize(w);
      }
      return Json(nullptr);
    });
  }
};

// Searches depth first and stops at the first web view. Each level frees its own list of children,
// while the widgets in it stay owned by their containers. Returns null if the tree holds none.
WebKitWebView* find_web_view(GtkWidget* widget) {
  if (WEBKIT_IS_WEB_VIEW(widget)) return WEBKIT_WEB_VIEW(widget);
  if (!GTK_IS_CONTAINER(widget)) return nullptr;
  WebKitWebView* found = nullptr;
  GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
  for (GList* l = children; l && !found; l = l->next) found = find_web_view(GTK_WIDGET(l->data));
  g_list_free(children);
  return found;
}

class WebviewPlugin final : public CommandPlugin {
 public:
  WebviewPlugin() : CommandPlugin("webview") {
    on_simple("get_all_webviews", [](const AppPtr& app, const Invocation&) {
      Json out = Json::array();
      // With one web view per window, the window's label serves as the view's label too.
      for (const std::string& label : window_labels(app)) out.push_back({{"label", label}, {"windowLabel", label}});
      return out;
    });
    // Each window's one web view fills it.
    on_simple("webview_position", [](const AppPtr&, const Invocation& inv) {
      // Only checks that the window exists; the position itself is constant.
      target(inv);
      return position(0, 0);
    });
    on_simple("webview_size", [](const AppPtr&, const Invocation& inv) { return inner_size(target(inv)); });
    on_simple("internal_toggle_devtools", [](const AppPtr&, const Invocation& inv) {
      WebKitWebView* view = find_web_view(GTK_WIDGET(target(inv)));
      if (!view) throw CommandError("the window has no web view");
      WebKitSettings* settings = webkit_web_view_get_settings(view);
      // Tested first so that the page gets an error instead of a toggle with no visible effect.
      if (!webkit_settings_get_enable_developer_extras(settings))
        throw CommandError("the developer tools are not enabled in this build");
      WebKitWebInspector* inspector = webkit_web_view_get_inspector(view);
      // An inspector counts as open if it is docked in the window or has a web view of its own,
      // which covers a detached one; the toggle then closes it.
      if (webkit_web_inspector_is_attached(inspector) || webkit_web_inspector_get_web_view(inspector))
        webkit_web_inspector_close(inspector);
      else
        webkit_web_inspector_show(inspector);
      return Json(nullptr);
    });
  }
};

}  // namespace

std::unique_ptr<desktop::Plugin> make_window_plugin() { return std::make_unique<WindowPlugin>(); }
std::unique_ptr<desktop::Plugin> make_webview_plugin() { return std::make_unique<WebviewPlugin>(); }

}  // namespace plugins
