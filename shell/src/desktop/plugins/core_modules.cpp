// The core modules that need no toolkit: event, app, path, resources, the
// shell plugin and the modules this platform does not offer.
#include <webkit2/webkit2.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <regex>

#include "capability/capability.h"
#include "desktop/plugins/command_plugin.h"
#include "desktop/plugins/plugins.h"
#include "desktop/plugins/resources.h"

namespace plugins {

namespace fs = std::filesystem;

namespace {

void check_event_name(const std::string& name) {
  static const std::regex valid("[A-Za-z0-9_:/-]+");
  if (!std::regex_match(name, valid))
    throw CommandError("invalid event name `" + platform::excerpt(name) +
                       "`: use only alphanumerics, `-`, `/`, `:` and `_`");
}

// Keeps no list of listeners: listen only hands out a number, and unlisten checks the event name
// without looking at any id.
class EventPlugin final : public CommandPlugin {
 public:
  EventPlugin() : CommandPlugin("event") {
    // Pages receive events through the bridge's own listeners; these commands
    // keep the module's interface for callers that use it.
    on_simple("listen", [this](const AppPtr&, const Invocation& inv) {
      check_event_name(arg_string(inv, "event"));
      // One counter serves all event names, starting at 1. It is atomic, so two calls cannot get
      // the same id.
      return Json(next_id_++);
    });
    on_simple("unlisten", [](const AppPtr&, const Invocation& inv) {
      check_event_name(arg_string(inv, "event"));
      return Json(nullptr);
    });
    on_simple("emit", [](const AppPtr& app, const Invocation& inv) {
      const std::string event = arg_string(inv, "event");
      check_event_name(event);
      if (!app->emit(event, inv.args.value("payload", Json(nullptr)))) throw CommandError("the event could not be sent");
      return Json(nullptr);
    });
    on_simple("emit_to", [](const AppPtr& app, const Invocation& inv) {
      const std::string event = arg_string(inv, "event");
      check_event_name(event);
      // One window, one web view: every target that names it gets the event.
      const Json target = inv.args.value("target", Json(nullptr));
      // "main" and {"label": "main"} both give the label main. Any other shape, a missing target
      // included, leaves the label empty, which skips the window lookup.
      std::string label;
      if (target.is_string()) label = target.get<std::string>();
      else if (target.is_object() && target.contains("label") && target["label"].is_string())
        label = target["label"].get<std::string>();
      if (!label.empty() && !app->get_window(label)) return Json(nullptr);  // no such target: nobody listens
      if (!app->emit(event, inv.args.value("payload", Json(nullptr)))) throw CommandError("the event could not be sent");
      return Json(nullptr);
    });
  }

 private:
  std::atomic<std::uint64_t> next_id_{1};
};

class AppPlugin final : public CommandPlugin {
 public:
  AppPlugin() : CommandPlugin("app") {
    on_simple("version", [](const AppPtr& app, const Invocation&) { return Json(app->package_info().version); });
    on_simple("name", [](const AppPtr& app, const Invocation&) { return Json(app->package_info().product_name); });
    on_simple("identifier", [](const AppPtr& app, const Invocation&) { return Json(app->package_info().identifier); });
    on_simple("shell_version", [](const AppPtr&, const Invocation&) {
      // These functions ask the library loaded at run time, so the answer follows the installed
      // WebKitGTK and not the headers of the build.
      return Json(std::to_string(webkit_get_major_version()) + "." + std::to_string(webkit_get_minor_version()) + "." +
                  std::to_string(webkit_get_micro_version()));
    });
    on_simple("bundle_type", [](const AppPtr&, const Invocation&) {
      // The AppImage runtime sets this variable; unset or empty answers null.
      const char* appimage = std::getenv("APPIMAGE");
      return appimage && *appimage ? Json("appimage") : Json(nullptr);
    });
    unsupported("register_listener");
    unsupported("remove_listener");
  }
};

std::string home_dir() {
  const char* home = std::getenv("HOME");
  return home && *home ? home : g_get_home_dir();
}

// The fallback is relative to the home folder. A relative value in the variable is ignored as if
// unset: XDG_CACHE_HOME=tmp with HOME=/home/u gives /home/u/.cache.
std::string xdg(const char* var, const char* fallback) {
  const char* v = std::getenv(var);
  if (v && *v == '/') return v;
  return (fs::path(home_dir()) / fallback).string();
}

// The commands from basename to join work on the text of the path alone, so the path need not
// exist and links are not followed.
class PathPlugin final : public CommandPlugin {
 public:
  PathPlugin() : CommandPlugin("path") {
    on_simple("basename", [](const AppPtr&, const Invocation& inv) {
      fs::path p(arg_string(inv, "path"));
      // A trailing slash leaves the file name empty, so step up first: /a/b/ becomes /a/b and
      // answers b. The root still has no name and is refused below.
      if (p.has_filename() == false) p = p.parent_path();
      std::string name = p.filename().string();
      if (name.empty()) throw CommandError("the path has no base name");
      // The suffix is compared as plain text, dot included, and cannot take the whole name:
      // notes.txt with .txt gives notes, but .txt with .txt stays as it is.
      if (auto ext = opt_string(inv, "ext"); ext && name.size() > ext->size() && name.ends_with(*ext))
        name.resize(name.size() - ext->size());
      return Json(name);
    });
    on_simple("dirname", [](const AppPtr&, const Invocation& inv) {
      fs::path p(arg_string(inv, "path"));
      if (!p.has_filename()) p = p.parent_path();
      // /a/b/ answers /a. A bare name has no parent part and the root is its own parent, so both
      // are refused.
      if (!p.has_parent_path() || p.parent_path() == p) throw CommandError("the path has no parent folder");
      return Json(p.parent_path().string());
    });
    on_simple("extname", [](const AppPtr&, const Invocation& inv) {
      const fs::path p(arg_string(inv, "path"));
      const std::string ext = p.extension().string();
      // The extension includes its dot: a.tar.gz yields .gz and answers gz. A name ending in a dot
      // yields only the dot, and .bashrc yields nothing, so both are refused.
      if (ext.size() < 2) throw CommandError("the path has no extension");
      return Json(ext.substr(1));
    });
    on_simple("is_absolute", [](const AppPtr&, const Invocation& inv) {
      return Json(fs::path(arg_string(inv, "path")).is_absolute());
    });
    on_simple("normalize", [](const AppPtr&, const Invocation& inv) {
      const std::string s = arg_string(inv, "path");
      // a/./b/../c becomes a/c. The step back is taken in the text, so if b is a link the result
      // may name a different file.
      return Json(s.empty() ? "." : fs::path(s).lexically_normal().string());
    });
    on_simple("join", [](const AppPtr&, const Invocation& inv) {
      fs::path out;
      // An absolute part drops everything before it: /a, b, /c gives /c. An empty list gives a
      // single dot.
      for (const std::string& part : paths(inv)) out /= part;
      return Json(out.empty() ? "." : out.lexically_normal().string());
    });
    on_simple("resolve", [](const AppPtr&, const Invocation& inv) {
      // Starting from the working folder makes the result absolute; with no parts it is that
      // folder itself.
      fs::path out = fs::current_path();
      for (const std::string& part : paths(inv)) out /= part;
      return Json(out.lexically_normal().string());
    });
    on_simple("resolve_directory", [](const AppPtr& app, const Invocation& inv) {
      const Json& d = inv.args.value("directory", Json(nullptr));
      if (!d.is_string()) throw CommandError("argument `directory` must be the name of a base directory");
      fs::path base = directory(app, d.get<std::string>());
      if (auto rel = opt_string(inv, "path"); rel && !rel->empty()) {
        // Checked before the append, because appending an absolute path would replace the base. A
        // missing or empty path answers the base itself.
        if (fs::path(*rel).is_absolute()) throw CommandError("the path must be relative to the base directory");
        base /= *rel;
      }
      return Json(base.lexically_normal().string());
    });
  }

 private:
  static std::vector<std::string> paths(const Invocation& inv) {
    auto it = inv.args.find("paths");
    // string_list walks whatever JSON value it is given, so the array check has to come first.
    if (it == inv.args.end() || !it->is_array()) throw CommandError("argument `paths` must be an array of strings");
    return string_list(*it, "paths");
  }

  static fs::path user_dir(GUserDirectory which, const char* name) {
    // GLib owns this string, so it is not freed here; null means the user has no such folder
    // configured.
    const char* dir = g_get_user_special_dir(which);
    if (!dir) throw CommandError(std::string("the ") + name + " folder is not set up for this user");
    return dir;
  }

  // Names are matched exactly, case included. Those starting with App add the application
  // identifier: for org.example.demo, with HOME=/home/u and no XDG variable set, AppCache is
  // /home/u/.cache/org.example.demo.
  static fs::path directory(const AppPtr& app, const std::string& name) {
    const std::string id = app->package_info().identifier;
    if (name == "Home") return home_dir();
    if (name == "Config") return xdg("XDG_CONFIG_HOME", ".config");
    if (name == "Data" || name == "LocalData") return xdg("XDG_DATA_HOME", ".local/share");
    if (name == "Cache") return xdg("XDG_CACHE_HOME", ".cache");
    if (name == "AppConfig") return fs::path(xdg("XDG_CONFIG_HOME", ".config")) / id;
    if (name == "AppData" || name == "AppLocalData") return fs::path(xdg("XDG_DATA_HOME", ".local/share")) / id;
    if (name == "AppCache") return fs::path(xdg("XDG_CACHE_HOME", ".cache")) / id;
    if (name == "AppLog") return fs::path(xdg("XDG_DATA_HOME", ".local/share")) / id / "logs";
    if (name == "Temp") return fs::temp_directory_path();
    if (name == "Runtime") {
      const char* v = std::getenv("XDG_RUNTIME_DIR");
      // Unlike the folders read through xdg, this one has no fallback under the home folder.
      if (!v || *v != '/') throw CommandError("the runtime folder is not set up for this user");
      return v;
    }
    if (name == "Resource") {
      if (auto dir = app->resource_dir()) return *dir;
      throw CommandError("the resource folder is unknown");
    }
    if (name == "Executable") return fs::path(home_dir()) / ".local/bin";
    if (name == "Desktop") return user_dir(G_USER_DIRECTORY_DESKTOP, "desktop");
    if (name == "Document") return user_dir(G_USER_DIRECTORY_DOCUMENTS, "documents");
    if (name == "Download") return user_dir(G_USER_DIRECTORY_DOWNLOAD, "downloads");
    if (name == "Picture") return user_dir(G_USER_DIRECTORY_PICTURES, "pictures");
    if (name == "Audio") return user_dir(G_USER_DIRECTORY_MUSIC, "music");
    if (name == "Video") return user_dir(G_USER_DIRECTORY_VIDEOS, "videos");
    if (name == "Public") return user_dir(G_USER_DIRECTORY_PUBLIC_SHARE, "public");
    if (name == "Template") return user_dir(G_USER_DIRECTORY_TEMPLATES, "templates");
    if (name == "Font") return fs::path(xdg("XDG_DATA_HOME", ".local/share")) / "fonts";
    throw CommandError("unknown base directory `" + platform::excerpt(name) + "`");
  }
};

class ResourcesPlugin final : public CommandPlugin {
 public:
  ResourcesPlugin() : CommandPlugin("resources") {
    on_simple("close", [](const AppPtr&, const Invocation& inv) {
      const Json& rid = inv.args.value("rid", Json(nullptr));
      // The sign is tested on the signed value, since -1 read as unsigned would become a huge id.
      // An id beyond the signed 64-bit range turns negative here and is refused too.
      if (!rid.is_number_integer() || rid.get<std::int64_t>() < 0) throw CommandError("argument `rid` must be a resource id");
      if (!resource_table().close(rid.get<std::uint64_t>()))
        throw CommandError("resource id " + std::to_string(rid.get<std::uint64_t>()) + " is invalid");
      return Json(nullptr);
    });
  }
};

// Registered so that its commands are known; the capability refuses them all.
class ShellPlugin final : public CommandPlugin {
 public:
  ShellPlugin() : CommandPlugin("shell") {
    for (const char* c : {"execute", "spawn", "kill", "stdin_write", "open"}) {
      // c points to a string literal, which lives as long as the program, so capturing the pointer
      // is enough.
      on(c, [c](const AppPtr&, const Invocation&, const ResponderPtr& r) {
        r->reject(Json(std::string("Command plugin:shell|") + c + " not allowed by ACL"));
      });
    }
  }
};

class UnsupportedPlugin final : public CommandPlugin {
 public:
  explicit UnsupportedPlugin(const std::string& module) : CommandPlugin(module) {
    auto it = capability::module_catalogue().find(module);
    // A module the catalogue does not list gets no handlers, so invoke returns false for its
    // commands.
    if (it == capability::module_catalogue().end()) return;
    for (const std::string& c : it->second) unsupported(c);
  }
};

}  // namespace

std::unique_ptr<desktop::Plugin> make_event_plugin() { return std::make_unique<EventPlugin>(); }
std::unique_ptr<desktop::Plugin> make_app_plugin() { return std::make_unique<AppPlugin>(); }
std::unique_ptr<desktop::Plugin> make_path_plugin() { return std::make_unique<PathPlugin>(); }
std::unique_ptr<desktop::Plugin> make_resources_plugin() { return std::make_unique<ResourcesPlugin>(); }
std::unique_ptr<desktop::Plugin> make_shell_plugin() { return std::make_unique<ShellPlugin>(); }
std::unique_ptr<desktop::Plugin> make_unsupported_plugin(const std::string& module) {
  return std::make_unique<UnsupportedPlugin>(module);
}

// Each call builds a new set owned by the caller, with its own handlers and its own event id
// counter.
std::vector<std::unique_ptr<desktop::Plugin>> make_all() {
  std::vector<std::unique_ptr<desktop::Plugin>> all;
  all.push_back(make_autostart_plugin());
  all.push_back(make_shell_plugin());
  all.push_back(make_opener_plugin());
  all.push_back(make_notification_plugin());
  all.push_back(make_dialog_plugin());
  all.push_back(make_updater_plugin());
  all.push_back(make_event_plugin());
  all.push_back(make_app_plugin());
  all.push_back(make_path_plugin());
  all.push_back(make_window_plugin());
  all.push_back(make_webview_plugin());
  all.push_back(make_resources_plugin());
  // A module added to this list needs a catalogue entry, or its commands stay unknown instead of
  // being refused with a reason.
  for (const char* m : {"image", "menu", "tray"}) all.push_back(make_unsupported_plugin(m));
  return all;
}

}  // namespace plugins
