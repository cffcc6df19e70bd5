/*
 * Finds a command in the plugin's handler map and runs it, turning a thrown standard exception
 * into a rejection. Simple handlers and platform refusals are wrapped as ordinary handlers, so
 * invoke treats them all alike. The argument helpers throw CommandError and leave it to invoke to
 * answer the page.
 */
#include "desktop/plugins/command_plugin.h"

#include "platform/process.h"

namespace plugins {

bool CommandPlugin::invoke(const AppPtr& app, const std::string& command, const Invocation& inv,
                           const ResponderPtr& responder) {
  auto it = handlers_.find(command);
  // False means the command is unknown here and the responder is untouched; a rejected command
  // still returns true.
  if (it == handlers_.end()) return false;
  try {
    it->second(app, inv, responder);
  } catch (const std::exception& e) {
    responder->reject(Json(std::string(e.what())));
  }
  return true;
}

void CommandPlugin::on_simple(const std::string& command, SimpleHandler handler) {
  // The handler finishes before resolve is called, so when it throws, invoke can still reject.
  on(command, [handler = std::move(handler)](const AppPtr& app, const Invocation& inv, const ResponderPtr& r) {
    r->resolve(handler(app, inv));
  });
}

void CommandPlugin::unsupported(const std::string& command) {
  on(command, [module = name_, command](const AppPtr&, const Invocation&, const ResponderPtr& r) {
    r->reject(Json(not_supported(module, command)));
  });
}

std::string not_supported(const std::string& module, const std::string& command) {
  return "plugin:" + module + "|" + command + " is not supported on this platform";
}

std::filesystem::path running_program() {
  std::error_code ec;
  std::string exe = std::filesystem::read_symlink("/proc/self/exe", ec).string();
  if (ec) throw CommandError("couldn't find the running program: " + ec.message());
  constexpr std::string_view kDeleted = " (deleted)";
  // "/opt/demo (deleted)" becomes "/opt/demo".
  if (exe.ends_with(kDeleted)) exe.resize(exe.size() - kDeleted.size());
  return exe;
}

std::string arg_string(const Invocation& inv, const char* key) {
  auto v = opt_string(inv, key);
  if (!v) throw CommandError(std::string("missing required argument `") + key + "`");
  return *v;
}

std::optional<std::string> opt_string(const Invocation& inv, const char* key) {
  auto it = inv.args.find(key);
  // An absent key and an explicit null both mean no value. An empty string is a value, so
  // arg_string accepts it.
  if (it == inv.args.end() || it->is_null()) return std::nullopt;
  if (!it->is_string()) throw CommandError(std::string("argument `") + key + "` must be a string");
  std::string text = it->get<std::string>();
  if (platform::holds_nul(text)) throw CommandError(std::string("argument `") + key + "` " + platform::kNulRefused);
  return text;
}

std::vector<std::string> string_list(const Json& list, const char* key) {
  std::vector<std::string> out;
  for (const Json& item : list) {
    if (!item.is_string()) throw CommandError(std::string("argument `") + key + "` must be an array of strings");
    out.push_back(item.get<std::string>());
    if (platform::holds_nul(out.back())) throw CommandError(std::string("argument `") + key + "` " + platform::kNulRefused);
  }
  return out;
}

}  // namespace plugins
