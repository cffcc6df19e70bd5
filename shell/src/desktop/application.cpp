#include <fcntl.h>
#include <gtk/gtk.h>
#include <gtk/gtkunixprint.h>
#include <libsoup/soup.h>
#include <sys/stat.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <map>
#include <mutex>
#include <thread>

#include "build_config.h"
#include "bridge/download_name.h"
#include "bridge/navigation.h"
#include "bridge/request.h"
#include "desktop/bridge_script.h"
#include "desktop/desktop.h"
#include "desktop/internal.h"
#include "desktop/notice.h"
#include "desktop/test_seams.h"
#include "platform/random.h"
#include "runtime/panic.h"

namespace desktop {

namespace {

constexpr const char* kScheme = "webui";
constexpr const char* kSchemeOrigin = "webui://localhost";

// A fresh random key for a window's bridge, as hex text.
std::string new_bridge_key() {
  unsigned char bytes[16];
  if (!platform::random_bytes(bytes, sizeof bytes).ok()) runtime::panic("no random source for the bridge key");
  static constexpr char kHex[] = "0123456789abcdef";
  std::string key;
  for (unsigned char b : bytes) {
    key += kHex[b >> 4];
    key += kHex[b & 15];
  }
  return key;
}

bool has_scheme(const std::string& url, const char* scheme) {
  return g_ascii_strncasecmp(url.c_str(), scheme, std::strlen(scheme)) == 0;
}

// Hands an address to the desktop's default program (the user's browser or
// mail program) without waiting for it.
void open_outside(const std::string& uri) {
  g_app_info_launch_default_for_uri_async(uri.c_str(), nullptr, nullptr, nullptr, nullptr);
}

// A launch that ends without reaching the running copy says so where the
// user sees it too: a program started from a menu has no standard error to
// read.
void notify_launch_failure(const std::string& product, const std::string& error) {
  Notice notice;
  notice.title = product + " did not start";
  notice.body = error == InstanceLock::kNoAnswer
                    ? product + " is already running but does not answer. End it (in the system monitor, for instance), "
                                "then start " + product + " again."
                    : error;
  std::string not_shown;
  show_notice(product, notice, &not_shown);
}

class AppImpl;

// The web process's memory limit, in MB, and the shares of it past which
// WebKit releases memory at each check: past the first what it can spare, past
// the second all it can. WebKit weighs the process's own (anonymous) memory,
// about 150 MB while the page works; WebKit's own shares (a third and a half)
// sit below that, so the process gave memory back at every check and spent a
// tenth more CPU on remaking it. These sit just above the working set: the
// process is left alone while it works and gives back only what piles up.
// Releasing all it can throws away the compiled script too: a check every
// 90 s still takes back what piles up, at far less CPU than one every 30 s.
constexpr guint kWebProcessMemoryLimitMb = 300;
constexpr double kWebProcessReleaseShare = 0.55;
constexpr double kWebProcessReleaseAllShare = 0.58;
constexpr double kWebProcessMemoryCheckSeconds = 90;

// The web process's script engine collects its whole heap at every
// collection. By default most collections look only at what was made since
// the last one, and a whole-heap one waits until the heap has grown a good
// share. A page left behind is held by script objects that have lived through
// a few collections, and with them the page's document, which the engine does
// not weigh: it piled up 100–150 MB before such a collection. The web process
// inherits this from our environment, so it is set before anything starts;
// a value the user set wins.
void prepare_web_process_environment() {
  if constexpr (build_config::kWebMemorySettings) {
    g_setenv("JSC_useGenerationalGC", "false", FALSE);
  }
}

// A web context whose web process gives memory back past the shares above.
WebKitWebContext* new_web_context() {
  if constexpr (!build_config::kWebMemorySettings) {
    return WEBKIT_WEB_CONTEXT(g_object_new(WEBKIT_TYPE_WEB_CONTEXT, nullptr));
  }
  WebKitMemoryPressureSettings* pressure = webkit_memory_pressure_settings_new();
  webkit_memory_pressure_settings_set_memory_limit(pressure, kWebProcessMemoryLimitMb);
  // Each threshold must stay below the next: the strict one is raised first.
  webkit_memory_pressure_settings_set_strict_threshold(pressure, kWebProcessReleaseAllShare);
  webkit_memory_pressure_settings_set_conservative_threshold(pressure, kWebProcessReleaseShare);
  webkit_memory_pressure_settings_set_poll_interval(pressure, kWebProcessMemoryCheckSeconds);
  auto* context = WEBKIT_WEB_CONTEXT(g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "memory-pressure-settings", pressure, nullptr));
  webkit_memory_pressure_settings_free(pressure);
  return context;
}

// Answers every open dialog with "cancel", so that a dialog that runs a loop
// of its own (the web view's print dialog) ends before the process does.
void close_dialogs() {
  GList* toplevels = gtk_window_list_toplevels();
  for (GList* l = toplevels; l; l = l->next) {
    if (GTK_IS_DIALOG(l->data) && gtk_widget_get_visible(GTK_WIDGET(l->data))) {
      gtk_dialog_response(GTK_DIALOG(l->data), GTK_RESPONSE_CANCEL);
    }
  }
  g_list_free(toplevels);
}

// Scripts sent to pages whose completion has not come back yet.
std::atomic<int> g_scripts_in_flight{0};

// Lets the pages finish what was sent to them (events such as app-quitting)
// before the process ends, for a bounded time.
void drain_scripts() {
  gint64 deadline = g_get_monotonic_time() + 2 * G_USEC_PER_SEC;
  while (g_scripts_in_flight.load() > 0 && g_get_monotonic_time() < deadline) {
    if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(1000);
  }
}

class WebWindow final : public Window {
 public:
  WebWindow(AppImpl* app, const WindowConfig& config);
  ~WebWindow() override = default;

  std::string label() const override { return label_; }
  bool show() override {
    if (!alive_) return false;
    gtk_widget_show_all(window_);
    return true;
  }
  bool hide() override {
    if (!alive_) return false;
    gtk_widget_hide(window_);
    return true;
  }
  bool unminimize() override {
    if (!alive_) return false;
    gtk_window_deiconify(GTK_WINDOW(window_));
    return true;
  }
  bool set_focus() override {
    if (!alive_) return false;
    gtk_window_present_with_time(GTK_WINDOW(window_), GDK_CURRENT_TIME);
    gtk_widget_grab_focus(GTK_WIDGET(view_));
    return true;
  }
  bool is_visible() const override { return alive_ && gtk_widget_get_visible(window_); }
  std::string url() const override {
    if (!alive_) return {};
    const char* uri = webkit_web_view_get_uri(view_);
    return uri ? uri : "";
  }

  void load(const std::string& url) { webkit_web_view_load_uri(view_, url.c_str()); }
  // The address of the document now shown, as it was committed; a load that
  // has only started does not change it.
  const std::string& committed_url() const { return committed_; }
  // Test builds: lets the window open this one address from elsewhere.
  void allow_start(const std::string& url) { start_ = url; }
  void run_script(const std::string& script) {
    if (!alive_) return;
    g_scripts_in_flight.fetch_add(1);
    webkit_web_view_evaluate_javascript(
        view_, script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr, nullptr,
        [](GObject* view, GAsyncResult* result, gpointer) {
          JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, nullptr);
          if (value) g_object_unref(value);
          g_scripts_in_flight.fetch_sub(1);
        },
        nullptr);
  }
  bool alive() const { return alive_; }

 private:
  static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer self);
  static void on_destroy(GtkWidget*, gpointer self);
  static gboolean on_focus_in(GtkWidget*, GdkEvent*, gpointer self);
  static gboolean on_focus_out(GtkWidget*, GdkEvent*, gpointer self);
  static gboolean on_script_message(WebKitUserContentManager*, JSCValue* value,
                                    WebKitScriptMessageReply* reply, gpointer self);
  static void on_test_log(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer self);
  static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self);
  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                   gpointer self);
  static GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction* action, gpointer self);
  static gboolean on_print(WebKitWebView*, WebKitPrintOperation* operation, gpointer self);
  static gboolean on_file_chooser(WebKitWebView*, WebKitFileChooserRequest* request, gpointer self);
  static gboolean on_permission(WebKitWebView*, WebKitPermissionRequest* request, gpointer self);

  AppImpl* app_;
  std::string label_;
  std::string key_ = new_bridge_key();
  std::string committed_;
  std::string start_;
  std::string last_app_page_;
  GtkWidget* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
  bool alive_ = true;
  gint64 close_deadline_ = 0;
};

// Runs shell code called from the toolkit on the main thread. A panic there
// has run the hook chain; the process then ends with code 101.
void guarded(const std::function<void()>& body) {
  if (!runtime::run_guarded(body)) {
    std::fflush(nullptr);
    _exit(101);
  }
}

class ReplyResponder;

class AppImpl final : public AppHandle, public std::enable_shared_from_this<AppImpl> {
 public:
  explicit AppImpl(Context context) : context_(std::move(context)) {}

  // AppHandle
  bool emit(const std::string& event, const Json& payload) override {
    if (loop_ended_) return false;
    std::string script = "window.__CORVANE_IPC__&&window.__CORVANE_IPC__.__event(" +
                         Json(event).dump() + "," +
                         payload.dump(-1, ' ', false, Json::error_handler_t::replace) + ");";
    {
      std::lock_guard lock(events_mu_);
      events_.push_back(std::move(script));
    }
    if (std::this_thread::get_id() == main_thread_) {
      // Delivered now: the caller may hold the loop for a while next.
      flush_events();
    } else {
      auto self = shared_from_this();
      run_on_main_thread([self] { self->flush_events(); });
    }
    return true;
  }

  // Hands queued events to the pages, oldest first. Main thread.
  void flush_events() {
    std::deque<std::string> batch;
    {
      std::lock_guard lock(events_mu_);
      batch.swap(events_);
    }
    for (auto& script : batch) {
      for (auto& [label, window] : windows_) {
        if (bridge::is_app_page(window->committed_url(), origins_)) window->run_script(script);
      }
    }
  }

  void run_on_main_thread(std::function<void()> task) override {
    std::lock_guard lock(queue_mu_);
    queue_.push_back(std::move(task));
    if (!drain_scheduled_) {
      drain_scheduled_ = true;
      g_idle_add_full(G_PRIORITY_DEFAULT, &AppImpl::drain, this, nullptr);
    }
  }

  bool request_exit(int code) override {
    if (loop_ended_ || !loop_running_) return false;
    exit_code_ = code;
    run_on_main_thread([] {
      close_dialogs();
      gtk_main_quit();
    });
    return true;
  }

  void cleanup_before_exit() override {
    release_single_instance();
    if (std::this_thread::get_id() == main_thread_) drain_scripts();
    std::fflush(nullptr);
  }

  Window* get_window(const std::string& label) override {
    auto it = windows_.find(label);
    if (it == windows_.end() || !it->second->alive()) return nullptr;
    return it->second.get();
  }

  std::optional<std::filesystem::path> resource_dir() const override {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return std::nullopt;
    return exe.parent_path();
  }

  const PackageInfo& package_info() const override { return context_.package; }

  void release_single_instance() override {
    if (instance_lock_) {
      instance_lock_->release();
    }
  }

  bool reclaim_single_instance() override {
    if (!instance_lock_) return true;
    std::string error;
    auto lock = InstanceLock::acquire(context_.package.identifier, &error);
    if (!lock) return false;
    instance_lock_ = std::move(lock);
    serve_later_launches();
    return true;
  }

  // Hands later launches of the program to the second-instance callback.
  void serve_later_launches() {
    std::weak_ptr<AppImpl> weak = shared_from_this();
    instance_lock_->listen([weak](std::vector<std::string> args, std::string cwd) {
      auto self = weak.lock();
      if (!self || !self->second_instance_) return;
      guarded([&] { self->second_instance_(self, args, cwd); });
    });
  }

  // Internals
  Context context_;
  // The application's own origins: the embedded files and, in development
  // builds, the development server. Only their pages get the bridge, events
  // and the window's navigation.
  bridge::Origins origins_;
  // The windows' web context, kept for the process's life as WebKit's default one is.
  WebKitWebContext* web_context_ = nullptr;
  std::map<std::string, std::unique_ptr<WebWindow>> windows_;
  std::vector<std::unique_ptr<Plugin>> plugins_;
  CommandHandler handler_;
  AccessCheck access_check_;
  SetupFn setup_;
  WindowEventFn window_event_;
  SecondInstanceFn second_instance_;
  std::unique_ptr<InstanceLock> instance_lock_;
  std::atomic<bool> loop_running_{false};
  std::atomic<bool> loop_ended_{false};
  std::atomic<int> exit_code_{0};
  std::thread::id main_thread_ = std::this_thread::get_id();
  std::mutex events_mu_;
  std::deque<std::string> events_;

  void route(const Invocation& inv, const std::shared_ptr<Responder>& responder);
  void window_event(WebWindow& window, WindowEventKind kind) {
    if (!window_event_) return;
    auto self = shared_from_this();
    guarded([&] { window_event_(self, window, WindowEvent{kind}); });
  }
  void window_destroyed(const std::string& label) {
    // Keep the object alive until the loop ends; the toolkit has let go of it.
    (void)label;
  }

 private:
  static gboolean drain(gpointer data) {
    auto* self = static_cast<AppImpl*>(data);
    std::deque<std::function<void()>> batch;
    {
      std::lock_guard lock(self->queue_mu_);
      batch.swap(self->queue_);
      self->drain_scheduled_ = false;
    }
    for (auto& task : batch) guarded(task);
    return G_SOURCE_REMOVE;
  }

  std::mutex queue_mu_;
  std::deque<std::function<void()>> queue_;
  bool drain_scheduled_ = false;
};

// Settles a request by replying to the page's message; any thread.
class ReplyResponder final : public Responder {
 public:
  ReplyResponder(std::shared_ptr<AppImpl> app, WebKitScriptMessageReply* reply, JSCContext* context,
                 std::string label)
      : app_(std::move(app)),
        reply_(webkit_script_message_reply_ref(reply)),
        context_(JSC_CONTEXT(g_object_ref(context))),
        label_(std::move(label)) {}

  ~ReplyResponder() override {
    if (!settled_.exchange(true)) {
      // Never settled: the page's promise rejects rather than hanging.
      settle(false, Json("command was dropped without an answer"));
    }
  }

  void resolve(Json value) override {
    if (settled_.exchange(true)) return;
    settle(true, std::move(value));
  }
  void reject(Json reason) override {
    if (settled_.exchange(true)) return;
    settle(false, std::move(reason));
  }
  void send_channel(std::uint64_t channel_id, Json message) override {
    std::string script = "window.__CORVANE_IPC__&&window.__CORVANE_IPC__.__channel(" +
                         std::to_string(channel_id) + "," +
                         message.dump(-1, ' ', false, Json::error_handler_t::replace) + ");";
    auto app = app_;
    auto label = label_;
    app->run_on_main_thread([app, label, script] {
      auto it = app->windows_.find(label);
      if (it != app->windows_.end()) it->second->run_script(script);
    });
  }

 private:
  void settle(bool ok, Json value) {
    Json envelope = Json::object();
    envelope["ok"] = ok;
    envelope[ok ? "value" : "error"] = std::move(value);
    std::string text = envelope.dump(-1, ' ', false, Json::error_handler_t::replace);
    WebKitScriptMessageReply* reply = reply_;
    JSCContext* context = context_;
    reply_ = nullptr;
    context_ = nullptr;
    // The value travels as JSON text; the page parses it.
    app_->run_on_main_thread([reply, context, text] {
      JSCValue* v = jsc_value_new_string(context, text.c_str());
      webkit_script_message_reply_return_value(reply, v);
      g_object_unref(v);
      webkit_script_message_reply_unref(reply);
      g_object_unref(context);
    });
  }

  std::shared_ptr<AppImpl> app_;
  WebKitScriptMessageReply* reply_;
  JSCContext* context_;
  std::string label_;
  std::atomic<bool> settled_{false};
};

void AppImpl::route(const Invocation& inv, const std::shared_ptr<Responder>& responder) {
  auto self = shared_from_this();
  if (!bridge::is_app_page(inv.page_url, origins_)) {
    responder->reject(Json("Command " + inv.command + " not allowed by ACL"));
    return;
  }
  if (access_check_) {
    if (auto refusal = access_check_(inv)) {
      responder->reject(Json(*refusal));
      return;
    }
  }
  const std::string& cmd = inv.command;
  if (cmd.rfind("plugin:", 0) == 0) {
    auto bar = cmd.find('|');
    std::string module = cmd.substr(7, bar == std::string::npos ? std::string::npos : bar - 7);
    std::string name = bar == std::string::npos ? std::string() : cmd.substr(bar + 1);
    for (auto& plugin : plugins_) {
      if (plugin->name() != module) continue;
      if (!plugin->invoke(self, name, inv, responder)) {
        responder->reject(Json("Command " + cmd + " not found"));
      }
      return;
    }
    responder->reject(Json("plugin " + module + " not found"));
    return;
  }
  if (!handler_ || !handler_(self, inv, responder)) {
    responder->reject(Json("Command " + cmd + " not found"));
  }
}

WebWindow::WebWindow(AppImpl* app, const WindowConfig& config) : app_(app), label_(config.label) {
  window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window_), config.title.c_str());
  gtk_window_set_default_size(GTK_WINDOW(window_), config.width, config.height);
  if (config.min_width > 0 || config.min_height > 0) {
    GdkGeometry hints{};
    hints.min_width = config.min_width;
    hints.min_height = config.min_height;
    gtk_window_set_geometry_hints(GTK_WINDOW(window_), nullptr, &hints, GDK_HINT_MIN_SIZE);
  }
  gtk_window_set_role(GTK_WINDOW(window_), config.label.c_str());

  // The window's own background, so nothing white shows before the page paints.
  char css[128];
  std::snprintf(css, sizeof css, "window { background-color: rgba(%u,%u,%u,%.3f); }",
                config.background.r, config.background.g, config.background.b,
                config.background.a / 255.0);
  GtkCssProvider* provider = gtk_css_provider_new();
  gtk_css_provider_load_from_data(provider, css, -1, nullptr);
  gtk_style_context_add_provider(gtk_widget_get_style_context(window_), GTK_STYLE_PROVIDER(provider),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  g_object_unref(provider);

  if (app->context_.default_window_icon) {
    const Image& icon = *app->context_.default_window_icon;
    auto* bytes = g_bytes_new(icon.rgba.data(), icon.rgba.size());
    GdkPixbuf* pixbuf = gdk_pixbuf_new_from_bytes(bytes, GDK_COLORSPACE_RGB, TRUE, 8, icon.width,
                                                  icon.height, icon.width * 4);
    gtk_window_set_icon(GTK_WINDOW(window_), pixbuf);
    g_object_unref(pixbuf);
    g_bytes_unref(bytes);
  }

  WebKitUserContentManager* ucm = webkit_user_content_manager_new();
  // The bridge and the plugins' scripts go to the top frame of the
  // application's own pages only.
  std::vector<std::string> patterns = bridge::page_patterns(app->origins_);
  std::vector<const char*> allow;
  for (const auto& p : patterns) allow.push_back(p.c_str());
  allow.push_back(nullptr);
  auto add_script = [ucm](const std::string& source, WebKitUserContentInjectedFrames frames,
                          const char* const* allow_list) {
    WebKitUserScript* script = webkit_user_script_new(source.c_str(), frames,
                                                      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow_list, nullptr);
    webkit_user_content_manager_add_script(ucm, script);
    webkit_user_script_unref(script);
  };
  std::string bridge_script = kBridgeScript;
  bridge_script.replace(bridge_script.find(kBridgeKeyPlaceholder), std::string_view(kBridgeKeyPlaceholder).size(),
                        key_);
  add_script(bridge_script, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME, allow.data());
  for (auto& plugin : app->plugins_) {
    auto source = plugin->init_script();
    if (!source.empty()) add_script(source, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME, allow.data());
  }
  g_signal_connect(ucm, "script-message-with-reply-received::corvane",
                   G_CALLBACK(&WebWindow::on_script_message), this);
  webkit_user_content_manager_register_script_message_handler_with_reply(ucm, "corvane", nullptr);

  // Test builds: a script in every frame of every page, and a log pages can write to.
  if (auto inject = seams::inject_script(); !inject.empty()) {
    add_script(inject, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES, nullptr);
  }
  if (!seams::page_log().empty()) {
    g_signal_connect(ucm, "script-message-received::corvaneTestLog",
                     G_CALLBACK(&WebWindow::on_test_log), this);
    webkit_user_content_manager_register_script_message_handler(ucm, "corvaneTestLog");
  }

  view_ = WEBKIT_WEB_VIEW(
      g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", app->web_context_, "user-content-manager", ucm, nullptr));
  g_object_unref(ucm);
  GdkRGBA bg{config.background.r / 255.0, config.background.g / 255.0, config.background.b / 255.0,
             config.background.a / 255.0};
  webkit_web_view_set_background_color(view_, &bg);

  WebKitSettings* settings = webkit_web_view_get_settings(view_);
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  // Pages write to the clipboard through the clipboard interface from a
  // user gesture; reading it without the user's paste is refused.
  webkit_settings_set_javascript_can_access_clipboard(settings, FALSE);
  g_signal_connect(view_, "load-changed", G_CALLBACK(&WebWindow::on_load_changed), this);
  g_signal_connect(view_, "decide-policy", G_CALLBACK(&WebWindow::on_decide_policy), this);
  g_signal_connect(view_, "create", G_CALLBACK(&WebWindow::on_create), this);
  g_signal_connect(view_, "print", G_CALLBACK(&WebWindow::on_print), this);
  g_signal_connect(view_, "run-file-chooser", G_CALLBACK(&WebWindow::on_file_chooser), this);
  g_signal_connect(view_, "permission-request", G_CALLBACK(&WebWindow::on_permission), this);

  gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
  g_signal_connect(window_, "delete-event", G_CALLBACK(&WebWindow::on_delete), this);
  g_signal_connect(window_, "destroy", G_CALLBACK(&WebWindow::on_destroy), this);
  g_signal_connect(window_, "focus-in-event", G_CALLBACK(&WebWindow::on_focus_in), this);
  g_signal_connect(window_, "focus-out-event", G_CALLBACK(&WebWindow::on_focus_out), this);
  gtk_widget_show(GTK_WIDGET(view_));
  gtk_widget_realize(window_);
}

gboolean WebWindow::on_delete(GtkWidget* widget, GdkEvent*, gpointer data) {
  auto* self = static_cast<WebWindow*>(data);
  self->app_->window_event(*self, WindowEventKind::CloseRequested);
  // Never vetoed. The window goes away at once; its page is torn down only
  // once it has run what was sent to it (app-quitting), within a bound.
  gtk_widget_hide(widget);
  self->close_deadline_ = g_get_monotonic_time() + 2 * G_USEC_PER_SEC;
  g_timeout_add_full(
      G_PRIORITY_DEFAULT, 10,
      [](gpointer p) -> gboolean {
        auto* self = static_cast<WebWindow*>(p);
        if (g_scripts_in_flight.load() > 0 && g_get_monotonic_time() < self->close_deadline_) {
          return G_SOURCE_CONTINUE;
        }
        if (self->alive_) gtk_widget_destroy(self->window_);
        return G_SOURCE_REMOVE;
      },
      self, nullptr);
  return TRUE;
}

void WebWindow::on_destroy(GtkWidget*, gpointer data) {
  auto* self = static_cast<WebWindow*>(data);
  self->alive_ = false;
  self->app_->window_event(*self, WindowEventKind::Destroyed);
}

gboolean WebWindow::on_focus_in(GtkWidget*, GdkEvent*, gpointer data) {
  auto* self = static_cast<WebWindow*>(data);
  self->app_->window_event(*self, WindowEventKind::Focused);
  return FALSE;
}

gboolean WebWindow::on_focus_out(GtkWidget*, GdkEvent*, gpointer data) {
  auto* self = static_cast<WebWindow*>(data);
  self->app_->window_event(*self, WindowEventKind::Unfocused);
  return FALSE;
}

gboolean WebWindow::on_script_message(WebKitUserContentManager*, JSCValue* value,
                                      WebKitScriptMessageReply* reply, gpointer data) {
  auto* self = static_cast<WebWindow*>(data);
  auto app = self->app_->shared_from_this();
  auto responder =
      std::make_shared<ReplyResponder>(app, reply, jsc_value_get_context(value), self->label_);

  std::optional<bridge::Request> request;
  if (jsc_value_is_string(value)) {
    // Long texts are refused before they are copied out of the script engine.
    JSCValue* length = jsc_value_object_get_property(value, "length");
    const double chars = length ? jsc_value_to_double(length) : 0;
    if (length) g_object_unref(length);
    if (chars <= static_cast<double>(bridge::kMaxRequestBytes)) {
      // All of the text, a NUL inside included: a C string would end there.
      GBytes* bytes = jsc_value_to_string_as_bytes(value);
      gsize size = 0;
      const auto* data = bytes ? static_cast<const char*>(g_bytes_get_data(bytes, &size)) : nullptr;
      request = bridge::parse_request(data ? std::string_view(data, size) : std::string_view());
      if (bytes) g_bytes_unref(bytes);
    }
  }
  if (!request) {
    responder->reject(Json("malformed command request"));
    return TRUE;
  }
  Invocation inv;
  inv.window_label = self->label_;
  // The sender is judged by the document committed in the window, and only
  // a page that holds the window's key is one of ours: a request of any
  // other page or frame counts as coming from no page.
  if (request->key == self->key_) inv.page_url = self->committed_;
  inv.command = std::move(request->command);
  inv.args = std::move(request->args);
  guarded([&] { app->route(inv, responder); });
  return TRUE;
}

void WebWindow::on_test_log(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer) {
  JSCValue* value = webkit_javascript_result_get_js_value(result);
  char* text = jsc_value_to_string(value);
  seams::append_line(seams::page_log(), text ? text : "");
  g_free(text);
}

void WebWindow::on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  auto* self = static_cast<WebWindow*>(data);
  // Until a new document commits, requests still come from the one shown,
  // and are judged by its address; a load that is refused or fails leaves it.
  if (event != WEBKIT_LOAD_COMMITTED) return;
  const char* uri = webkit_web_view_get_uri(view);
  self->committed_ = uri ? uri : "";
  if (bridge::is_app_page(self->committed_, self->app_->origins_)) {
    self->last_app_page_ = self->committed_;
  } else if (self->committed_ != self->start_ && !self->last_app_page_.empty()) {
    // Whatever slipped past the navigation policy is left at once.
    webkit_web_view_load_uri(view, self->last_app_page_.c_str());
  }
}

gboolean WebWindow::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                     gpointer data) {
  auto* self = static_cast<WebWindow*>(data);
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
    auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
    if (!webkit_response_policy_decision_is_mime_type_supported(response)) {
      webkit_policy_decision_download(decision);
      return TRUE;
    }
    return FALSE;
  }
  auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(navigation);
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  const std::string url = uri ? uri : "";
  const bridge::Destination where = bridge::classify(url, self->app_->origins_);
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
    if (where == bridge::Destination::App || (!self->start_.empty() && url == self->start_)) {
      webkit_policy_decision_use(decision);
      return TRUE;
    }
    if (has_scheme(url, "blob:")) {
      // Files a page made (exports): saved by the window, never shown.
      webkit_policy_decision_download(decision);
      return TRUE;
    }
  }
  // The main frame leaves the application's pages, or a new window is asked
  // for: web and mail links go to the user's programs, the rest nowhere.
  if (where == bridge::Destination::Browser) open_outside(url);
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

GtkWidget* WebWindow::on_create(WebKitWebView*, WebKitNavigationAction* action, gpointer data) {
  auto* self = static_cast<WebWindow*>(data);
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  const std::string url = uri ? uri : "";
  if (bridge::classify(url, self->app_->origins_) == bridge::Destination::Browser) open_outside(url);
  return nullptr;  // the application has one window
}

// Test builds: answers the print dialog the web view opened by printing to
// a PDF file beside the print log, once the file printer is listed.
gboolean answer_print_dialog(gpointer data) {
  auto* pdf = static_cast<std::string*>(data);
  GtkPrintUnixDialog* dialog = nullptr;
  GList* toplevels = gtk_window_list_toplevels();
  for (GList* l = toplevels; l && !dialog; l = l->next) {
    if (GTK_IS_PRINT_UNIX_DIALOG(l->data) && gtk_widget_get_visible(GTK_WIDGET(l->data))) {
      dialog = GTK_PRINT_UNIX_DIALOG(l->data);
    }
  }
  g_list_free(toplevels);
  if (!dialog) return G_SOURCE_CONTINUE;
  GtkPrinter* printer = gtk_print_unix_dialog_get_selected_printer(dialog);
  if (!printer || !gtk_printer_is_virtual(printer)) {
    GtkPrintSettings* settings = gtk_print_settings_new();
    gtk_print_settings_set_printer(settings, "Print to File");
    gchar* uri = g_filename_to_uri(pdf->c_str(), nullptr, nullptr);
    gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_URI, uri);
    gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
    g_free(uri);
    gtk_print_unix_dialog_set_settings(dialog, settings);
    g_object_unref(settings);
    return G_SOURCE_CONTINUE;
  }
  gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
  return G_SOURCE_REMOVE;
}

gboolean WebWindow::on_print(WebKitWebView*, WebKitPrintOperation* operation, gpointer data) {
  auto* self = static_cast<WebWindow*>(data);
  // The web view's own dialog prints the document of the frame that asked
  // (a page prints its print view from a frame); a quit while it is open
  // closes it first (close_dialogs).
  if (std::string log = seams::print_log(); !log.empty()) {
    static int printed = 0;
    auto* pdf = new std::string(log + "." + std::to_string(++printed) + ".pdf");
    Json record = {{"page", self->committed_}, {"pdf", *pdf}};
    seams::append_line(log, record.dump());
    g_timeout_add_full(G_PRIORITY_DEFAULT, 20, &answer_print_dialog, pdf,
                       [](gpointer p) { delete static_cast<std::string*>(p); });
  }
  (void)operation;
  return FALSE;
}

gboolean WebWindow::on_file_chooser(WebKitWebView*, WebKitFileChooserRequest* request, gpointer) {
  // Test builds may answer the chooser with given files; otherwise the
  // web view's own chooser runs (it does not block the window).
  auto files = seams::upload_files();
  if (!files) return FALSE;
  if (!webkit_file_chooser_request_get_select_multiple(request) && files->size() > 1) files->resize(1);
  std::vector<const gchar*> list;
  for (const auto& f : *files) list.push_back(f.c_str());
  list.push_back(nullptr);
  webkit_file_chooser_request_select_files(request, list.data());
  return TRUE;
}

// Downloads started by the pages are saved in the user's download folder
// under the suggested name, made unique when it is taken.
std::filesystem::path downloads_folder() {
  if (const char* dir = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD); dir && *dir) return dir;
  return std::filesystem::path(g_get_home_dir()) / "Downloads";
}

gboolean on_decide_destination(WebKitDownload* download, gchar* suggested, gpointer) {
  const std::filesystem::path folder = downloads_folder();
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  for (unsigned attempt = 0; attempt < 10000; ++attempt) {
    const std::filesystem::path path = folder / bridge::download_name(suggested ? suggested : "", attempt);
    // Taken here, so no other download can pick the same name meanwhile.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      break;
    }
    ::close(fd);
    gchar* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
    webkit_download_set_allow_overwrite(download, TRUE);
    webkit_download_set_destination(download, uri);
    g_free(uri);
    g_object_set_data_full(G_OBJECT(download), "corvane-path", g_strdup(path.c_str()), g_free);
    return TRUE;
  }
  webkit_download_cancel(download);
  return TRUE;
}

void on_download_started(WebKitWebContext*, WebKitDownload* download, gpointer) {
  g_signal_connect(download, "decide-destination", G_CALLBACK(&on_decide_destination), nullptr);
  g_signal_connect(download, "failed", G_CALLBACK(+[](WebKitDownload* d, GError*, gpointer) {
                     g_object_set_data(G_OBJECT(d), "corvane-failed", GINT_TO_POINTER(1));
                     // The name taken for it is given back.
                     if (auto* path = static_cast<const char*>(g_object_get_data(G_OBJECT(d), "corvane-path"))) {
                       ::unlink(path);
                     }
                   }),
                   nullptr);
  g_signal_connect(download, "finished", G_CALLBACK(+[](WebKitDownload* d, gpointer) {
                     auto* path = static_cast<const char*>(g_object_get_data(G_OBJECT(d), "corvane-path"));
                     if (!path || g_object_get_data(G_OBJECT(d), "corvane-failed")) return;
                     seams::append_line(seams::download_log(), Json({{"path", path}}).dump());
                   }),
                   nullptr);
}

gboolean WebWindow::on_permission(WebKitWebView*, WebKitPermissionRequest* request, gpointer) {
  // Reading the clipboard without the user's own paste is refused.
  if (WEBKIT_IS_CLIPBOARD_PERMISSION_REQUEST(request)) {
    webkit_permission_request_deny(request);
    return TRUE;
  }
  return FALSE;
}

void on_scheme_request(WebKitURISchemeRequest* request, gpointer data) {
  auto* app = static_cast<AppImpl*>(data);
  std::string uri = webkit_uri_scheme_request_get_uri(request);
  std::string rest = uri.substr(std::min(uri.size(), std::string(kScheme).size() + 3));
  auto slash = rest.find('/');
  std::string path = slash == std::string::npos ? "/" : rest.substr(slash);
  if (auto hash = path.find('#'); hash != std::string::npos) path.erase(hash);

  assets::Response response;
  guarded([&] { response = app->context_.serve_asset(path); });

  GBytes* bytes = g_bytes_new(response.body.data(), response.body.size());
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  g_bytes_unref(bytes);
  WebKitURISchemeResponse* r =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(response.body.size()));
  g_object_unref(stream);
  webkit_uri_scheme_response_set_status(r, static_cast<guint>(response.status), nullptr);
  if (!response.content_type.empty()) {
    webkit_uri_scheme_response_set_content_type(r, response.content_type.c_str());
  }
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  for (auto& [name, value] : response.headers) {
    soup_message_headers_append(headers, name.c_str(), value.c_str());
  }
  webkit_uri_scheme_response_set_http_headers(r, headers);
  webkit_uri_scheme_request_finish_with_response(request, r);
  g_object_unref(r);
}

class LoopApplication final : public Application {
 public:
  explicit LoopApplication(std::shared_ptr<AppImpl> app) : app_(std::move(app)) {}
  AppPtr handle() override { return app_; }

  [[noreturn]] void run() override {
    app_->loop_running_ = true;
    if (app_->setup_) {
      auto app = app_;
      app_->run_on_main_thread([app] {
        std::optional<std::string> error;
        guarded([&] { error = app->setup_(app); });
        if (error) {
          guarded([&] { runtime::panic(*error); });
        }
      });
    }
    gtk_main();
    app_->loop_ended_ = true;
    drain_scripts();
    std::fflush(nullptr);
    _exit(app_->exit_code_);
  }

 private:
  std::shared_ptr<AppImpl> app_;
};

}  // namespace

struct Builder::State {
  std::vector<std::unique_ptr<Plugin>> plugins;
  CommandHandler handler;
  AccessCheck access_check;
  SetupFn setup;
  WindowEventFn window_event;
  std::optional<SecondInstanceFn> second_instance;
};

Builder::Builder() : state_(std::make_unique<State>()) {}
Builder::~Builder() = default;
Builder::Builder(Builder&&) noexcept = default;

Builder& Builder::single_instance(SecondInstanceFn callback) {
  state_->second_instance = std::move(callback);
  return *this;
}
Builder& Builder::plugin(std::unique_ptr<Plugin> plugin) {
  state_->plugins.push_back(std::move(plugin));
  return *this;
}
Builder& Builder::invoke_handler(CommandHandler handler) {
  state_->handler = std::move(handler);
  return *this;
}
Builder& Builder::access_check(AccessCheck check) {
  state_->access_check = std::move(check);
  return *this;
}
Builder& Builder::setup(SetupFn fn) {
  state_->setup = std::move(fn);
  return *this;
}
Builder& Builder::on_window_event(WindowEventFn fn) {
  state_->window_event = std::move(fn);
  return *this;
}

std::unique_ptr<Application> Builder::build(Context context, std::string* error) {
  auto fail = [&](std::string text) -> std::unique_ptr<Application> {
    if (error) *error = std::move(text);
    return nullptr;
  };

  prepare_web_process_environment();
  auto app = std::make_shared<AppImpl>(std::move(context));

  if (state_->second_instance) {
    std::string lock_error;
    auto lock = InstanceLock::acquire(app->context_.package.identifier, &lock_error);
    if (!lock) {
      // Either another instance runs and has our arguments now, or this
      // launch cannot tell: it says why and ends, without a panic.
      if (!lock_error.empty()) {
        std::fprintf(stderr, "%s\n", lock_error.c_str());
        std::fflush(nullptr);
        notify_launch_failure(app->context_.package.product_name, lock_error);
      }
      std::fflush(nullptr);
      _exit(lock_error.empty() ? 0 : 1);
    }
    app->instance_lock_ = std::move(lock);
    app->second_instance_ = std::move(*state_->second_instance);
  }

  if (!gtk_init_check(nullptr, nullptr)) return fail("cannot open display");

  app->plugins_ = std::move(state_->plugins);
  app->handler_ = std::move(state_->handler);
  app->access_check_ = std::move(state_->access_check);
  app->setup_ = std::move(state_->setup);
  app->window_event_ = std::move(state_->window_event);

  if (app->instance_lock_) app->serve_later_launches();

  app->origins_ = {kSchemeOrigin};
  if (app->context_.dev_url) {
    std::string origin = *app->context_.dev_url;
    while (!origin.empty() && origin.back() == '/') origin.pop_back();
    app->origins_.push_back(origin);
  }

  WebKitWebContext* web_context = new_web_context();
  app->web_context_ = web_context;
  g_signal_connect(web_context, "download-started", G_CALLBACK(&on_download_started), nullptr);
  webkit_web_context_register_uri_scheme(web_context, kScheme, &on_scheme_request, app.get(), nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(web_context);
  webkit_security_manager_register_uri_scheme_as_secure(security, kScheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kScheme);

  for (auto& plugin : app->plugins_) {
    AppPtr handle = app;
    guarded([&] { plugin->setup(handle); });
  }

  for (const auto& config : app->context_.windows) {
    auto window = std::make_unique<WebWindow>(app.get(), config);
    std::string url = config.url;
    if (url.find("://") == std::string::npos) {
      std::string base = app->context_.dev_url ? *app->context_.dev_url : std::string(kSchemeOrigin) + "/";
      while (!url.empty() && url.front() == '/') url.erase(0, 1);
      url = base + url;
    }
    if (std::string start = seams::start_url(); !start.empty()) {
      // Test builds: the window opens a page of another origin first.
      window->allow_start(start);
      url = start;
    }
    window->load(url);
    if (config.visible) window->show();
    app->windows_[config.label] = std::move(window);
  }

  return std::make_unique<LoopApplication>(app);
}

const std::optional<Image>& default_window_icon(const AppPtr& app) {
  return static_cast<AppImpl*>(app.get())->context_.default_window_icon;
}

}  // namespace desktop
