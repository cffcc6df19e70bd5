// The backend service supervisor: launches the backend on a loopback port,
// logs its output, reports its state as interface events, watches for its
// exit and shuts it down.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

#include "desktop/app.h"

namespace sidecar {

// Starts one detached supervisor thread for a launch attempt and returns at
// once. The outcome reaches the interface as backend-* events.
void spawn_backend_supervisor(desktop::AppPtr app, std::optional<std::filesystem::path> resource_dir);

// Stops the backend held by the supervisor: shutdown request, termination
// signal to its process group, up to 30 s of waiting, then force. Blocks the
// caller. Returns at once when no backend is held.
void shutdown_backend();

// The port of the last backend found listening; 0 until one was ready.
std::uint16_t ready_backend_port();

// The port given to the last backend started; 0 until one was started.
std::uint16_t recorded_backend_port();

// Removes stale extraction folders of the packaged backend from the
// temporary folder. Blocks; the caller runs it on a thread of its own.
void run_stale_extraction_sweep();

// Where the backend log lives: CORVANE_SIDECAR_LOG when set (even empty),
// else logs/sidecar.log in the data directory, else none.
std::optional<std::filesystem::path> backend_log_path();

// The older generation of a log: the extension replaced by "log.1".
std::filesystem::path rotated_log_path(const std::filesystem::path& log);

}  // namespace sidecar
