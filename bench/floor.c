/* The floor of the start-up and memory benchmarks: the least a GTK 3 +
 * WebKitGTK program does to show the built interface: its files served from
 * the build folder through a custom scheme, in a 1400 x 900 window. */
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <stdio.h>
#include <string.h>

static const char* dist;

static const char* type_of(const char* path) {
  const char* dot = strrchr(path, '.');
  if (!dot) return "application/octet-stream";
  if (!strcmp(dot, ".html")) return "text/html";
  if (!strcmp(dot, ".js")) return "text/javascript";
  if (!strcmp(dot, ".css")) return "text/css";
  if (!strcmp(dot, ".svg")) return "image/svg+xml";
  return "application/octet-stream";
}

static void serve(WebKitURISchemeRequest* request, gpointer data) {
  (void)data;
  const char* path = webkit_uri_scheme_request_get_path(request);
  gchar* file = g_build_filename(dist, path, NULL);
  if (!g_file_test(file, G_FILE_TEST_IS_REGULAR)) {
    g_free(file);
    file = g_build_filename(dist, "index.html", NULL);
  }
  gchar* bytes = NULL;
  gsize size = 0;
  g_file_get_contents(file, &bytes, &size, NULL);
  GInputStream* stream = g_memory_input_stream_new_from_data(bytes, (gssize)size, g_free);
  webkit_uri_scheme_request_finish(request, stream, (gint64)size, type_of(file));
  g_object_unref(stream);
  g_free(file);
}

int main(int argc, char** argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: floor DIST_FOLDER\n");
    return 2;
  }
  dist = argv[1];
  gtk_init(&argc, &argv);
  WebKitWebContext* context = webkit_web_context_get_default();
  webkit_web_context_register_uri_scheme(context, "app", serve, NULL, NULL);
  webkit_security_manager_register_uri_scheme_as_secure(webkit_web_context_get_security_manager(context), "app");
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "Floor");
  gtk_window_set_default_size(GTK_WINDOW(window), 1400, 900);
  GtkWidget* view = webkit_web_view_new();
  gtk_container_add(GTK_CONTAINER(window), view);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), "app://localhost/index.html");
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
