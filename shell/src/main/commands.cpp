/*
 * Carries out the shell's named commands. dispatch_command_with picks the branch for the command's
 * name, checks required arguments through take_arg and reports back through the responder. Work on
 * the backend, the file manager and the process goes through the functions in CommandServices, so
 * a caller can supply its own set; dispatch_command uses the real ones. A successful restart is
 * the exception to answering: the process ends instead.
 */
#include "main/commands.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <system_error>

#include "crash_reporter/crash_reporter.h"
#include "data_dir/data_dir.h"
#include "main/exit.h"
#include "main/purge.h"
#include "platform/args.h"
#include "platform/paths.h"
#include "platform/utf8.h"
#include "sidecar/sidecar.h"

namespace fs = std::filesystem;
using desktop::Json;

namespace shell {

namespace {

// A required argument of the given JSON type, or the rejection naming it.
const Json* take_arg(const desktop::Invocation& inv, const char* name, Json::value_t type,
                     const char* type_name, const desktop::ResponderPtr& responder) {
  // The result points into inv.args, so it is valid only as long as the invocation. A null result
  // means the responder has already been rejected, and the caller must just return.
  const Json* value = nullptr;
  if (inv.args.is_object()) {
    if (auto it = inv.args.find(name); it != inv.args.end()) value = &*it;
  }
  std::string problem;
  if (!value) {
    problem = std::string("missing required key `") + name + "`";
  } else if (value->type() != type) {
    // The type must match exactly, and a JSON null counts as present: a null path gives "expected
    // a string, got null", not a missing key.
    problem = std::string("expected ") + type_name + ", got " + value->type_name();
  } else {
    return value;
  }
  responder->reject("invalid args `" + std::string(name) + "` for command `" + inv.command +
                    "`: " + problem);
  return nullptr;
}

// Resolves the path first and then insists on a directory, so a path to a file is rejected and
// never reaches the file manager.
void open_folder(const CommandServices& s, const std::string& path,
                 const desktop::ResponderPtr& responder) {
  // Links and junctions followed; on Windows the extended-length form.
  const auto canonical = platform::canonical_path(platform::path_from_utf8(path));
  if (!canonical) {
    responder->reject("invalid path " + platform::excerpt(path) + ": " + canonical.error());
    return;
  }
  if (!platform::is_directory(*canonical)) {
    responder->reject("not a directory: " + platform::excerpt(platform::path_to_utf8(*canonical)));
    return;
  }
  auto started = s.open_in_file_manager(*canonical);
  if (!started) {
    responder->reject(started.error());
    return;
  }
  responder->resolve(nullptr);
}

// Having no key is not an error: it resolves to null. Rejection is kept for an unknown data
// directory and for a key file that exists but cannot be read or parsed.
void get_api_key(const CommandServices& s, const desktop::ResponderPtr& responder) {
  const auto base = s.base_data_dir();
  if (!base) {
    responder->reject("could not resolve data directory");
    return;
  }
  auto key = read_api_key(*base);
  if (auto* err = std::get_if<ApiKeyError>(&key)) {
    responder->reject(err->text);
    return;
  }
  const auto& value = std::get<std::optional<std::string>>(key);
  responder->resolve(value ? Json(*value) : Json(nullptr));
}

// "not valid JSON at line L, column C": where the parser stopped, counted
// in characters from 1, for the 1-based byte offset it reports.
std::string json_error_position(std::string_view text, std::size_t byte) {
  const std::size_t end = std::min(byte == 0 ? 0 : byte - 1, text.size());
  const std::string_view before = text.substr(0, end);
  const std::size_t line_start = before.rfind('\n') == std::string_view::npos ? 0 : before.rfind('\n') + 1;
  // UTF-8 continuation bytes, those of the form 10xxxxxx, are skipped, so a two-byte letter moves
  // the column by one.
  std::size_t column = 1;
  for (std::size_t i = line_start; i < end; ++i)
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) ++column;
  const auto line = 1 + static_cast<std::size_t>(std::count(before.begin(), before.end(), '\n'));
  return "not valid JSON at line " + std::to_string(line) + ", column " + std::to_string(column);
}

// The arguments this process was started with, without the program name.
std::vector<std::string> current_args() {
  auto args = platform::process_arguments();
  if (!args.empty()) args.erase(args.begin());
  return args;
}

// The program file by name, so that a copy replaced by an update starts the
// new version (the running one's link then ends in " (deleted)").
fs::path current_program() {
  // An unknown program path becomes an empty one, which restart_app treats as gone. Otherwise
  // "/opt/app (deleted)" is cut to "/opt/app". Native strings are used so that no conversion
  // alters the path.
  fs::path::string_type exe = platform::current_exe().value_or(fs::path()).native();
  const fs::path::string_type deleted = fs::path(" (deleted)").native();
  if (exe.ends_with(deleted)) exe.resize(exe.size() - deleted.size());
  return exe;
}

// Hands over to a new copy of the program. The order matters: check the file, stop the backend,
// release the lock, start the copy. Only the failure paths answer the responder.
void restart_app(const CommandServices& s, const desktop::AppPtr& app,
                 const desktop::ResponderPtr& responder) {
  const fs::path program = current_program();
  if (program.empty() || !platform::exists(program)) {
    // Checked before anything stops: the backend keeps running.
    responder->reject("cannot restart: the program file " + platform::path_to_utf8(program) + " is gone");
    return;
  }
  s.shutdown_backend();
  // Set in this process ahead of the spawn, because a child can only inherit what is in the
  // environment by then.
  platform::set_env_utf8("CORVANE_SHOW_WINDOW", "1");
  // The new copy must become the primary instance, not hand over to us.
  app->release_single_instance();
  auto started = s.spawn_detached(program, current_args());
  if (!started) {
    // Nothing replaced us: take the lock back, start the backend again (its
    // events tell the interface how that goes) and say why.
    std::string reason = started.error();
    // Failing to regain the lock does not end the recovery: the backend is started either way and
    // the reason only grows by this note.
    if (!app->reclaim_single_instance()) reason += "; the single-instance lock could not be taken back";
    s.spawn_backend_supervisor(app, app->resource_dir());
    responder->reject(reason);
    return;
  }
  // Has to come before end_process, whose default ends the process without running destructors or
  // exit handlers.
  app->cleanup_before_exit();
  s.end_process(0);
}

// Stops the backend before asking the application to exit; the answer goes out only once that
// request has returned.
void exit_app(const CommandServices& s, const desktop::AppPtr& app,
              const desktop::ResponderPtr& responder) {
  s.shutdown_backend();
  s.exit_application(app);
  responder->resolve(nullptr);
}

}  // namespace

// Tells "no key" from "broken file". A missing file, JSON that is not an object, and an api_key
// that is absent or not a string all give nullopt; a file that cannot be read, is not UTF-8 or
// does not parse gives ApiKeyError.
std::variant<std::optional<std::string>, ApiKeyError> read_api_key(const fs::path& base) {
  const fs::path file = base / ".api_key";
  const std::string shown = platform::path_to_utf8(file);
  if (!platform::exists(file)) return std::optional<std::string>();

  const auto read = platform::read_file_shared(file);
  if (!read) return ApiKeyError{"read " + shown + ": " + read.error()};
  const std::string& text = *read;
  // Checked ahead of the parser so that bad bytes get their own message and json_error_position
  // can count characters in valid text.
  if (!platform::is_valid_utf8(text)) {
    return ApiKeyError{"read " + shown + ": stream did not contain valid UTF-8"};
  }
  Json parsed;
  try {
    parsed = Json::parse(text);
  } catch (const Json::parse_error& e) {
    // The parser's own text quotes the bytes it stopped at, which may be
    // part of the key: only the position is told.
    return ApiKeyError{"parse " + shown + ": " + json_error_position(text, e.byte)};
  }
  if (parsed.is_object()) {
    if (auto it = parsed.find("api_key"); it != parsed.end() && it->is_string()) {
      return std::optional<std::string>(it->get<std::string>());
    }
  }
  return std::optional<std::string>();
}

CommandServices default_command_services() {
  CommandServices s;
  s.shutdown_backend = [] { sidecar::shutdown_backend(); };
  s.spawn_backend_supervisor = [](desktop::AppPtr app, std::optional<fs::path> dir) {
    sidecar::spawn_backend_supervisor(std::move(app), std::move(dir));
  };
  s.ready_backend_port = [] { return sidecar::ready_backend_port(); };
  s.device_id = [] { return crash_reporter::load_or_create_device_id(); };
  s.base_data_dir = [] { return data_dir::base_data_dir(); };
  s.resolve_data_dir = [] { return data_dir::resolve_data_dir(); };
  s.backend_diagnostics = [] { return sidecar::get_backend_failure_diagnostics(); };
  s.open_in_file_manager = [](const fs::path& folder) { return platform::open_in_file_manager(folder); };
  s.spawn_detached = [](const fs::path& program, const std::vector<std::string>& args) {
    return platform::spawn_detached(program, args);
  };
  s.exit_application = [](const desktop::AppPtr& app) { shell::exit_application(app); };
  // _Exit flushes no C streams, so pending output is written out first.
  s.end_process = [](int code) {
    std::fflush(nullptr);
    std::_Exit(code);
  };
  return s;
}

bool dispatch_command(const desktop::AppPtr& app, const desktop::Invocation& inv,
                      const desktop::ResponderPtr& responder) {
  // Built once, on the first command, and shared by all later ones.
  static const CommandServices services = default_command_services();
  return dispatch_command_with(services, app, inv, responder);
}

// True means the name was recognised, even if the command was then rejected. False leaves the
// responder untouched, so the caller still has to answer.
bool dispatch_command_with(const CommandServices& s, const desktop::AppPtr& app,
                           const desktop::Invocation& inv, const desktop::ResponderPtr& responder) {
  const std::string& name = inv.command;
  if (name == "open_folder") {
    // No else branch is needed: when the argument is unusable, take_arg has already answered.
    if (const Json* path = take_arg(inv, "path", Json::value_t::string, "a string", responder)) {
      open_folder(s, path->get<std::string>(), responder);
    }
  } else if (name == "get_api_key") {
    get_api_key(s, responder);
  } else if (name == "get_backend_port") {
    responder->resolve(s.ready_backend_port());
  } else if (name == "get_device_id") {
    responder->resolve(s.device_id());
  } else if (name == "purge_local_data") {
    if (const Json* confirmed =
            take_arg(inv, "confirmed", Json::value_t::boolean, "a boolean", responder)) {
      // A confirmed value of false is passed on as well, not stopped here. The purge gets its
      // functions from the same services, so a substituted set reaches it too.
      purge_local_data(app, confirmed->get<bool>(), responder,
                       PurgeDeps{s.shutdown_backend, s.resolve_data_dir});
    }
  } else if (name == "get_backend_failure_diagnostics") {
    responder->resolve(sidecar::to_json(s.backend_diagnostics()));
  } else if (name == "retry_backend_spawn") {
    // Answers as soon as the supervisor call returns; the reply carries no word on whether the
    // backend came up.
    s.spawn_backend_supervisor(app, app->resource_dir());
    responder->resolve(nullptr);
  } else if (name == "restart_app") {
    restart_app(s, app, responder);
  } else if (name == "exit_app") {
    exit_app(s, app, responder);
  } else {
    return false;
  }
  return true;
}

}  // namespace shell
