// Opens web pages in the user's browser and files with their default program.
#include <gio/gio.h>

#include <filesystem>

#include "bridge/navigation.h"
#include "capability/capability.h"
#include "desktop/plugins/command_plugin.h"
#include "desktop/plugins/plugins.h"

namespace plugins {

namespace fs = std::filesystem;

namespace {

// The launcher used when the options bring none. `error` may be null; it is written on failure
// alone.
bool launch_default(const std::string& uri, std::string* error) {
  GError* e = nullptr;
  if (g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &e)) return true;
  // The message is copied out before g_clear_error frees it.
  if (error) *error = e ? e->message : "unknown error";
  g_clear_error(&e);
  return false;
}

std::string file_uri(const fs::path& path) {
  gchar* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
  if (!uri) throw CommandError("couldn't make a URI of " + platform::excerpt(path.string()));
  std::string out = uri;
  g_free(uri);
  return out;
}

class OpenerPlugin final : public CommandPlugin {
 public:
  explicit OpenerPlugin(OpenerOptions options) : CommandPlugin("opener"), launcher_(std::move(options.launcher)) {
    // From here on launcher_ holds a function, so open() can call it without a test.
    if (!launcher_) launcher_ = launch_default;
    on_simple("open_url", [this](const AppPtr&, const Invocation& inv) {
      const std::string url = arg_string(inv, "url");
      // A line break or another control character would reach the handler as it is.
      if (bridge::holds_control(url)) throw CommandError("argument `url` contains a control character");
      if (!capability::opener_url_allowed(url)) throw CommandError("Not allowed to open url " + platform::excerpt(url));
      refuse_with(inv);
      open(url);
      return Json(nullptr);
    });
    on_simple("open_path", [](const AppPtr&, const Invocation& inv) -> Json {
      // The opener's scope lists URLs only; no path is allowed.
      throw CommandError("Not allowed to open path " + platform::excerpt(arg_string(inv, "path")));
    });
    on_simple("reveal_item_in_dir", [this](const AppPtr&, const Invocation& inv) {
      std::vector<fs::path> items;
      // `path` and `paths` may come together; the items are then handled in one list with `path`
      // first.
      if (auto p = opt_string(inv, "path")) items.emplace_back(*p);
      if (auto it = inv.args.find("paths"); it != inv.args.end() && it->is_array())
        for (const std::string& p : string_list(*it, "paths")) items.emplace_back(p);
      // An empty `paths` array ends here too, with the same error as no argument at all.
      if (items.empty()) throw CommandError("missing required argument `path`");
      for (const fs::path& item : items) {
        // A relative path gets the same answer as a missing one.
        if (!item.is_absolute() || !fs::exists(item)) throw CommandError("path " + platform::excerpt(item.string()) + " does not exist");
        if (!show_in_file_manager(item)) open(file_uri(item.parent_path()));
      }
      return Json(nullptr);
    });
  }

 private:
  static void refuse_with(const Invocation& inv) {
    if (opt_string(inv, "with"))
      throw CommandError("opening with a chosen program is not supported on this platform");
  }

  // Turns the launcher's false and error text into the CommandError that rejects the request.
  void open(const std::string& uri) const {
    std::string error;
    if (!launcher_(uri, &error)) throw CommandError("couldn't open " + platform::excerpt(uri) + ": " + error);
  }

  // The file manager's standard D-Bus interface selects the item in its folder.
  static bool show_in_file_manager(const fs::path& item) {
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (!bus) {
      g_clear_error(&error);
      return false;
    }
    const std::string uri = file_uri(item);
    // The "^as" in the call's format reads a C array of strings up to a null pointer, so the
    // closing nullptr is required.
    const gchar* uris[] = {uri.c_str(), nullptr};
    // The call blocks for at most 5000 ms. A timeout or an absent service gives a null reply,
    // which sends the caller to its fallback.
    GVariant* reply = g_dbus_connection_call_sync(
        bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1",
        "ShowItems", g_variant_new("(^ass)", uris, ""), nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &error);
    // g_bus_get_sync handed out a reference of our own; dropping it before looking at the reply
    // covers both outcomes.
    g_object_unref(bus);
    if (!reply) {
      g_clear_error(&error);
      return false;
    }
    g_variant_unref(reply);
    return true;
  }

  Launcher launcher_;
};

}  // namespace

std::unique_ptr<desktop::Plugin> make_opener_plugin(OpenerOptions options) {
  return std::make_unique<OpenerPlugin>(std::move(options));
}

}  // namespace plugins
