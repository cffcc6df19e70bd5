// A plugin made of named command handlers.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <map>
#include <string>
#include <vector>

#include "desktop/app.h"
#include "platform/utf8.h"

namespace plugins {

using desktop::AppPtr;
using desktop::Invocation;
using desktop::Json;
using desktop::ResponderPtr;

class CommandPlugin : public desktop::Plugin {
 public:
  using Handler = std::function<void(const AppPtr&, const Invocation&, const ResponderPtr&)>;
  // A handler that answers at once: its value resolves, a thrown error rejects.
  using SimpleHandler = std::function<Json(const AppPtr&, const Invocation&)>;

  explicit CommandPlugin(std::string name) : name_(std::move(name)) {}
  std::string name() const override { return name_; }
  bool invoke(const AppPtr& app, const std::string& command, const Invocation& inv,
              const ResponderPtr& responder) override;

 protected:
  void on(const std::string& command, Handler handler) { handlers_[command] = std::move(handler); }
  void on_simple(const std::string& command, SimpleHandler handler);
  // Answers every call of `command` with the platform refusal.
  void unsupported(const std::string& command);

 private:
  std::string name_;
  std::map<std::string, Handler> handlers_;
};

// The refusal of an allowed command this platform cannot run.
std::string not_supported(const std::string& module, const std::string& command);

// Errors thrown by handlers become the rejection text.
struct CommandError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The running program's file. After an update replaced it, the kernel's link
// names the old file with " (deleted)" appended; the path is the new one's.
std::filesystem::path running_program();

// Argument helpers: throw CommandError with a clear text when missing or
// mistyped, or when the text holds a NUL (which paths, addresses and
// arguments would end at).
std::string arg_string(const Invocation& inv, const char* key);
std::optional<std::string> opt_string(const Invocation& inv, const char* key);
// The strings of an array argument, checked as above.
std::vector<std::string> string_list(const Json& list, const char* key);

}  // namespace plugins
