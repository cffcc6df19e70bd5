// The tray icon: a StatusNotifierItem on the session bus, its menu served
// with dbusmenu. The tray host draws both; a left click arrives as Activate,
// the right button opens the menu in the host.
#include <gio/gio.h>
#include <libdbusmenu-glib/dbusmenu-glib.h>
#include <unistd.h>

#include <map>
#include <memory>

#include "desktop/desktop.h"

namespace desktop {

namespace {

constexpr const char* kItemPath = "/StatusNotifierItem";
// Used twice: as the path the menu server exports and as the answer to the Menu property. The two
// must match or the host finds no menu.
constexpr const char* kMenuPath = "/MenuBar";
constexpr const char* kWatcherName = "org.kde.StatusNotifierWatcher";
constexpr const char* kWatcherPath = "/StatusNotifierWatcher";

// GDBus checks incoming calls against this description before call_method or get_property runs, so
// a member handled there also has to be declared here, with matching types.
constexpr const char* kIntrospection = R"XML(<node>
  <interface name="org.kde.StatusNotifierItem">
    <property name="Category" type="s" access="read"/>
    <property name="Id" type="s" access="read"/>
    <property name="Title" type="s" access="read"/>
    <property name="Status" type="s" access="read"/>
    <property name="WindowId" type="i" access="read"/>
    <property name="IconName" type="s" access="read"/>
    <property name="IconPixmap" type="a(iiay)" access="read"/>
    <property name="OverlayIconName" type="s" access="read"/>
    <property name="OverlayIconPixmap" type="a(iiay)" access="read"/>
    <property name="AttentionIconName" type="s" access="read"/>
    <property name="AttentionIconPixmap" type="a(iiay)" access="read"/>
    <property name="AttentionMovieName" type="s" access="read"/>
    <property name="ToolTip" type="(sa(iiay)ss)" access="read"/>
    <property name="ItemIsMenu" type="b" access="read"/>
    <property name="Menu" type="o" access="read"/>
    <method name="ContextMenu"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="Activate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="SecondaryActivate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="Scroll"><arg name="delta" type="i" direction="in"/><arg name="orientation" type="s" direction="in"/></method>
    <signal name="NewTitle"/>
    <signal name="NewIcon"/>
    <signal name="NewAttentionIcon"/>
    <signal name="NewOverlayIcon"/>
    <signal name="NewToolTip"/>
    <signal name="NewStatus"><arg name="status" type="s"/></signal>
  </interface>
</node>)XML";

// What the D-Bus and menu handlers work on. They get it as a raw pointer in their user data, so it
// has to stay at one address for as long as the bus can call them.
struct Tray {
  AppPtr app;
  TrayConfig config;
  GDBusConnection* bus = nullptr;
  std::string bus_name;
  DbusmenuServer* menu_server = nullptr;
  // Leads from a menu item object back to the id of its config entry. Keyed by pointer, so entries
  // that share an id stay separate.
  std::map<DbusmenuMenuitem*, std::string> item_ids;
};

// Kept for the life of the process.
std::unique_ptr<Tray> g_tray;

// Packs an image as the a(iiay) value that the icon properties declare: one entry, or an empty
// array when either side is zero or less. The result is a floating reference for the caller to
// hand on.
GVariant* pixmaps(const Image& image) {
  GVariantBuilder list;
  g_variant_builder_init(&list, G_VARIANT_TYPE("a(iiay)"));
  if (image.width > 0 && image.height > 0) {
    // ARGB32 in network byte order.
    std::vector<guchar> argb(image.rgba.size());
    // Moves alpha from the last byte of each pixel to the first: 10, 20, 30, 255 becomes 255, 10,
    // 20, 30. The i + 3 bound keeps a trailing partial pixel from being read past the end.
    for (std::size_t i = 0; i + 3 < image.rgba.size(); i += 4) {
      argb[i] = image.rgba[i + 3];
      argb[i + 1] = image.rgba[i];
      argb[i + 2] = image.rgba[i + 1];
      argb[i + 3] = image.rgba[i + 2];
    }
    // Copies the bytes, so argb may go out of scope afterwards. The @ in the format below takes
    // this variant as it is.
    GVariant* bytes = g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, argb.data(), argb.size(), 1);
    g_variant_builder_add(&list, "(ii@ay)", image.width, image.height, bytes);
  }
  return g_variant_builder_end(&list);
}

// Answers the host's property reads. Values are built anew on each read and returned floating, so
// GDBus takes them over and nothing is released here.
GVariant* get_property(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                       const gchar* name, GError**, gpointer data) {
  auto* tray = static_cast<Tray*>(data);
  std::string p = name;
  if (p == "Category") return g_variant_new_string("ApplicationStatus");
  if (p == "Id") return g_variant_new_string(tray->config.id.c_str());
  if (p == "Title") return g_variant_new_string(tray->app->package_info().product_name.c_str());
  if (p == "Status") return g_variant_new_string("Active");
  if (p == "WindowId") return g_variant_new_int32(0);
  if (p == "IconPixmap") return pixmaps(tray->config.icon);
  // An empty Image still yields a value of the declared type, a list with no entries.
  if (p == "OverlayIconPixmap" || p == "AttentionIconPixmap") return pixmaps(Image{});
  if (p == "IconName" || p == "OverlayIconName" || p == "AttentionIconName" ||
      p == "AttentionMovieName") {
    return g_variant_new_string("");
  }
  if (p == "ToolTip") {
    return g_variant_new("(s@a(iiay)ss)", "", pixmaps(Image{}), tray->config.tooltip.c_str(), "");
  }
  if (p == "ItemIsMenu") return g_variant_new_boolean(tray->config.menu_on_left_click);
  if (p == "Menu") return g_variant_new_object_path(kMenuPath);
  return nullptr;
}

void call_method(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                 GVariant*, GDBusMethodInvocation* invocation, gpointer data) {
  auto* tray = static_cast<Tray*>(data);
  std::string m = method;
  // Answered before the callback runs, so the host is not kept waiting by it and every path below,
  // Scroll and a missing callback included, has replied exactly once. This call also gives up the
  // invocation, which must not be used afterwards.
  g_dbus_method_invocation_return_value(invocation, nullptr);
  if (!tray->config.on_icon_event) return;
  TrayIconEvent event;
  // The host sends one call per click, with no separate press and release, so it is reported as a
  // finished click with the button up.
  event.kind = TrayIconEvent::Kind::Click;
  event.state = ButtonState::Up;
  if (m == "Activate") {
    event.button = MouseButton::Left;
  } else if (m == "ContextMenu") {
    event.button = MouseButton::Right;
  } else if (m == "SecondaryActivate") {
    event.button = MouseButton::Middle;
  } else {
    return;
  }
  tray->config.on_icon_event(tray->app, event);
}

// No callback is given, so the reply is not read. The name watch in build_tray calls this again
// for each watcher that appears.
void register_with_watcher(Tray* tray) {
  g_dbus_connection_call(tray->bus, kWatcherName, kWatcherPath, kWatcherName,
                         "RegisterStatusNotifierItem", g_variant_new("(s)", tray->bus_name.c_str()),
                         nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr, nullptr);
}

void on_item_activated(DbusmenuMenuitem* item, guint, gpointer data) {
  auto* tray = static_cast<Tray*>(data);
  auto it = tray->item_ids.find(item);
  if (it == tray->item_ids.end() || !tray->config.on_menu_event) return;
  tray->config.on_menu_event(tray->app, it->second);
}

}  // namespace

// Returns nullopt on success and the reason as text on failure. The menu and the item object are
// exported before the name is requested and the watcher told, so a host that reacts to the
// registration finds both in place.
std::optional<std::string> build_tray(const AppPtr& app, TrayConfig config) {
  GError* error = nullptr;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (!bus) {
    std::string text = std::string("tray icon: no session bus: ") + (error ? error->message : "");
    g_clear_error(&error);
    return text;
  }

  auto tray = std::make_unique<Tray>();
  tray->app = app;
  tray->config = std::move(config);
  tray->bus = bus;
  // With process id 4242 this is org.kde.StatusNotifierItem-4242-1; the id separates processes
  // that share the bus.
  tray->bus_name = "org.kde.StatusNotifierItem-" + std::to_string(::getpid()) + "-1";

  // The menu.
  tray->menu_server = dbusmenu_server_new(kMenuPath);
  DbusmenuMenuitem* root = dbusmenu_menuitem_new();
  for (const auto& entry : tray->config.menu) {
    DbusmenuMenuitem* item = dbusmenu_menuitem_new();
    if (!item) return "menu item " + entry.id + ": could not be created";
    dbusmenu_menuitem_property_set(item, DBUSMENU_MENUITEM_PROP_LABEL, entry.text.c_str());
    dbusmenu_menuitem_property_set_bool(item, DBUSMENU_MENUITEM_PROP_ENABLED, entry.enabled);
    g_signal_connect(item, DBUSMENU_MENUITEM_SIGNAL_ITEM_ACTIVATED, G_CALLBACK(on_item_activated),
                     tray.get());
    tray->item_ids[item] = entry.id;
    dbusmenu_menuitem_child_append(root, item);
  }
  dbusmenu_server_set_root(tray->menu_server, root);
  // The server holds its own reference to the root, so ours is dropped.
  g_object_unref(root);

  // The item.
  GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kIntrospection, &error);
  if (!node) {
    std::string text = std::string("tray icon: ") + error->message;
    g_clear_error(&error);
    return text;
  }
  // The empty third slot is the setter: every property above is declared read-only.
  static const GDBusInterfaceVTable vtable = {call_method, get_property, nullptr, {}};
  guint reg = g_dbus_connection_register_object(bus, kItemPath, node->interfaces[0], &vtable,
                                                tray.get(), nullptr, &error);
  // The registration keeps the interface description it needs, so the node can go before the
  // result is checked.
  g_dbus_node_info_unref(node);
  if (reg == 0) {
    std::string text = std::string("tray icon: ") + error->message;
    g_clear_error(&error);
    return text;
  }

  g_bus_own_name_on_connection(bus, tray->bus_name.c_str(), G_BUS_NAME_OWNER_FLAGS_NONE, nullptr,
                               nullptr, nullptr, nullptr);

  // Register now and whenever a tray host (re)appears.
  g_bus_watch_name_on_connection(
      bus, kWatcherName, G_BUS_NAME_WATCHER_FLAGS_NONE,
      [](GDBusConnection*, const gchar*, const gchar*, gpointer data) {
        register_with_watcher(static_cast<Tray*>(data));
      },
      nullptr, tray.get(), nullptr);

  // Moving the unique_ptr leaves the Tray at the same address, so the pointers given to the
  // handlers above stay valid.
  g_tray = std::move(tray);
  return std::nullopt;
}

}  // namespace desktop
