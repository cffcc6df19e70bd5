// Native message and file dialogs, modal to the calling window. They run
// beside the event loop, never in a loop of their own: the request settles
// when the user answers, and the shell (a tray "Quit" included) goes on
// meanwhile.
#include <gtk/gtk.h>

#include "desktop/plugins/command_plugin.h"
#include "desktop/plugins/plugins.h"

namespace plugins {

namespace {

// Finds the GTK window whose role equals the caller's window label, so the link between the two
// rests on the role string. Without a match the result is null, and the dialog opens with no
// parent.
GtkWindow* parent_of(const Invocation& inv) {
  GList* list = gtk_window_list_toplevels();
  GtkWindow* found = nullptr;
  for (GList* l = list; l && !found; l = l->next) {
    const char* role = gtk_window_get_role(GTK_WINDOW(l->data));
    // A window may have no role, and comparing a std::string with a null pointer is undefined, so
    // the null test has to come first.
    if (role && inv.window_label == role) found = GTK_WINDOW(l->data);
  }
  // This frees the list nodes alone; the windows in them belong to GTK.
  g_list_free(list);
  return found;
}

void add_filters(GtkFileChooser* chooser, const Json& filters) {
  if (!filters.is_array()) return;
  for (const Json& f : filters) {
    if (!f.is_object() || !f.contains("extensions") || !f["extensions"].is_array()) continue;
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, f.value("name", std::string()).c_str());
    for (const Json& ext : f["extensions"])
      if (ext.is_string()) gtk_file_filter_add_pattern(filter, ("*." + ext.get<std::string>()).c_str());
    gtk_file_chooser_add_filter(chooser, filter);
  }
}

// An existing folder becomes the starting folder in either mode. Otherwise a save splits the path:
// "/home/u/a.txt" starts in /home/u, if that folder exists, with a.txt typed in as the name. An
// open preselects the file itself.
void set_default_path(GtkFileChooser* chooser, const std::string& path, bool saving) {
  if (path.empty()) return;
  if (g_file_test(path.c_str(), G_FILE_TEST_IS_DIR)) {
    gtk_file_chooser_set_current_folder(chooser, path.c_str());
  } else if (saving) {
    gchar* dir = g_path_get_dirname(path.c_str());
    gchar* base = g_path_get_basename(path.c_str());
    if (g_file_test(dir, G_FILE_TEST_IS_DIR)) gtk_file_chooser_set_current_folder(chooser, dir);
    // The name is offered even if its folder is missing, because the file to be saved need not
    // exist yet.
    gtk_file_chooser_set_current_name(chooser, base);
    g_free(dir);
    g_free(base);
  } else {
    gtk_file_chooser_set_filename(chooser, path.c_str());
  }
}

class DialogPlugin final : public CommandPlugin {
 public:
  DialogPlugin() : CommandPlugin("dialog") {
    on("message", [](const AppPtr&, const Invocation& inv, const ResponderPtr& responder) {
      const std::string text = arg_string(inv, "message");
      const std::string kind = opt_string(inv, "kind").value_or("info");
      const GtkMessageType type = kind == "error" ? GTK_MESSAGE_ERROR : kind == "warning" ? GTK_MESSAGE_WARNING : GTK_MESSAGE_INFO;
      const auto cancel = opt_string(inv, "cancelButtonLabel");
      // The text goes in as an argument of "%s", so a percent sign in a page's message is not read
      // as a format.
      GtkWidget* d = gtk_message_dialog_new(parent_of(inv), GTK_DIALOG_MODAL, type, GTK_BUTTONS_NONE, "%s", text.c_str());
      if (auto title = opt_string(inv, "title")) gtk_window_set_title(GTK_WINDOW(d), title->c_str());
      if (cancel) gtk_dialog_add_button(GTK_DIALOG(d), cancel->c_str(), GTK_RESPONSE_CANCEL);
      gtk_dialog_add_button(GTK_DIALOG(d), opt_string(inv, "okButtonLabel").value_or("OK").c_str(), GTK_RESPONSE_OK);
      gtk_dialog_set_default_response(GTK_DIALOG(d), GTK_RESPONSE_OK);
      // The answer comes after this handler has returned, so a heap copy of the pointer keeps the
      // responder alive until then. The closure's destroy function deletes it.
      auto* pending = new ResponderPtr(responder);
      // OK resolves true. Cancel, Escape and closing the window arrive as other response codes and
      // resolve false.
      g_signal_connect_data(
          d, "response", G_CALLBACK(+[](GtkDialog* dialog, gint response, gpointer p) {
            (*static_cast<ResponderPtr*>(p))->resolve(Json(response == GTK_RESPONSE_OK));
            // Destroying the dialog drops the signal's closure and with it the pending responder,
            // so the answer has to be given first.
            gtk_widget_destroy(GTK_WIDGET(dialog));
          }),
          pending, [](gpointer p, GClosure*) { delete static_cast<ResponderPtr*>(p); }, GConnectFlags(0));
      gtk_widget_show(d);
    });
    on("open", [](const AppPtr&, const Invocation& inv, const ResponderPtr& r) { choose(inv, false, r); });
    on("save", [](const AppPtr&, const Invocation& inv, const ResponderPtr& r) { choose(inv, true, r); });
  }

 private:
  static void choose(const Invocation& inv, bool saving, const ResponderPtr& responder) {
    // A save ignores `directory` and `multiple`, so its answer is a single path or null.
    const bool directory = !saving && inv.args.value("directory", false);
    const bool multiple = !saving && inv.args.value("multiple", false);
    const GtkFileChooserAction action = saving      ? GTK_FILE_CHOOSER_ACTION_SAVE
                                        : directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER
                                                    : GTK_FILE_CHOOSER_ACTION_OPEN;
    const std::string title = opt_string(inv, "title").value_or(saving ? "Save" : "Open");
    // A native chooser is a plain GObject, not a widget, so no window hierarchy owns it. The
    // reference returned here is held until the response handler releases it.
    GtkFileChooserNative* dialog =
        gtk_file_chooser_native_new(title.c_str(), parent_of(inv), action, saving ? "_Save" : "_Open", "_Cancel");
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
    gtk_file_chooser_set_select_multiple(chooser, multiple);
    if (saving) gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    add_filters(chooser, inv.args.value("filters", Json(nullptr)));
    set_default_path(chooser, opt_string(inv, "defaultPath").value_or(""), saving);
    // The handler must convert to a C function pointer and so cannot capture; what it needs
    // travels in this struct.
    struct Pending {
      ResponderPtr responder;
      bool multiple;
    };
    g_signal_connect_data(
        dialog, "response", G_CALLBACK(+[](GtkNativeDialog* native, gint response, gpointer p) {
          auto* pending = static_cast<Pending*>(p);
          Json result = nullptr;
          // On any other response the result stays null, which is how the page sees a cancelled
          // dialog.
          if (response == GTK_RESPONSE_ACCEPT) {
            GSList* files = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(native));
            Json paths = Json::array();
            for (GSList* l = files; l; l = l->next) {
              // The path is copied into the JSON array before the next line frees GTK's string.
              paths.push_back(static_cast<char*>(l->data));
              g_free(l->data);
            }
            g_slist_free(files);
            // The shape follows the request, not the number of files: one chosen file gives ["/a"]
            // with `multiple` and "/a" without it.
            if (pending->multiple)
              result = paths;
            else if (!paths.empty())
              result = paths[0];
          }
          pending->responder->resolve(std::move(result));
          // Gives up the reference from gtk_file_chooser_native_new. `pending` goes with the
          // dialog's closure, so nothing here may use it afterwards.
          g_object_unref(native);
        }),
        new Pending{responder, multiple}, [](gpointer p, GClosure*) { delete static_cast<Pending*>(p); },
        GConnectFlags(0));
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
  }
};

}  // namespace

std::unique_ptr<desktop::Plugin> make_dialog_plugin() { return std::make_unique<DialogPlugin>(); }

}  // namespace plugins
