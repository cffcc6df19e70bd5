// The shell's own commands, called by the web interface through the bridge.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "desktop/app.h"
#include "platform/process.h"
#include "sidecar/diagnostics.h"

namespace shell {

// The desktop::CommandHandler: false for a name it does not know. Names are
// matched byte for byte.
bool dispatch_command(const desktop::AppPtr& app, const desktop::Invocation& inv,
                      const desktop::ResponderPtr& responder);

// What the commands use from the rest of the shell. Tests replace parts.
struct CommandServices {
  std::function<void()> shutdown_backend;
  std::function<void(desktop::AppPtr, std::optional<std::filesystem::path>)> spawn_backend_supervisor;
  std::function<std::uint16_t()> ready_backend_port;
  std::function<std::string()> device_id;
  std::function<std::optional<std::filesystem::path>()> base_data_dir;
  std::function<std::optional<std::filesystem::path>()> resolve_data_dir;
  std::function<sidecar::BackendDiagnostics()> backend_diagnostics;
  std::function<platform::Result<bool>(const std::filesystem::path&)> open_in_file_manager;
  std::function<platform::Result<bool>(const std::filesystem::path&, const std::vector<std::string>&)>
      spawn_detached;
  std::function<void(const desktop::AppPtr&)> exit_application;
  // Ends the process at once (after the framework's clean-up has run).
  std::function<void(int)> end_process;
};

// The real services.
CommandServices default_command_services();

bool dispatch_command_with(const CommandServices& services, const desktop::AppPtr& app,
                           const desktop::Invocation& inv, const desktop::ResponderPtr& responder);

// The access key from `.api_key` in `base`: the key, none when the file is
// absent or holds no text `api_key`, or the failure text.
struct ApiKeyError {
  std::string text;
};
std::variant<std::optional<std::string>, ApiKeyError> read_api_key(const std::filesystem::path& base);

}  // namespace shell
