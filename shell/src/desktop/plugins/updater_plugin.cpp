// Self-update: check, download (with progress on a channel) and install. The
// network and disk work runs on its own thread; the answer settles from there.
#include <filesystem>
#include <system_error>

#include "build_config.h"
#include "desktop/plugins/command_plugin.h"
#include "desktop/plugins/plugins.h"
#include "desktop/plugins/resources.h"
#include "desktop/test_seams.h"
#include "runtime/panic.h"

namespace plugins {

namespace fs = std::filesystem;

// A function-local static is built on the first call, and the language makes that first call safe
// from several threads at once. The ids it gives out start at 1, so 0 is never a live rid.
ResourceTable& resource_table() {
  static ResourceTable table;
  return table;
}

// The endpoint and the key are overridden separately, so a test can replace one and keep the
// other; an empty answer leaves the built-in value.
UpdaterOptions::UpdaterOptions() {
  config.endpoint = build_config::kUpdateEndpoint;
  config.pubkey = build_config::kUpdatePubkey;
  config.current_version = build_config::kAppVersion;
  // Test builds only: the real-window tests serve an update signed with a key of their own.
  if (auto endpoint = desktop::seams::update_endpoint(); !endpoint.empty()) config.endpoint = endpoint;
  if (auto pubkey = desktop::seams::update_pubkey(); !pubkey.empty()) config.pubkey = pubkey;
}

namespace {

// One update that a check found. The resource table holds it under its rid, and each running
// operation holds it too. `mu` guards `bytes` and `busy`; `manifest` is filled in before the
// object enters the table and only read afterwards, so it needs no lock.
struct PendingUpdate {
  std::mutex mu;
  updater::Manifest manifest;
  std::optional<std::string> bytes;  // verified download
  bool busy = false;
};

// Reads the progress channel from an argument shaped like {"onEvent": {"__channel__": 7}}, which
// gives 7. A missing or differently shaped value isn't an error: the download then runs without
// sending progress.
std::optional<std::uint64_t> channel_id(const Invocation& inv) {
  auto it = inv.args.find("onEvent");
  if (it == inv.args.end() || !it->is_object()) return std::nullopt;
  auto id = it->find("__channel__");
  if (id == it->end() || !id->is_number_integer()) return std::nullopt;
  return id->get<std::uint64_t>();
}

// `check` stores what it finds in the resource table and answers with its rid; the other commands
// turn that rid back into the update with `take`, then do the slow part through `in_background`. A
// bad rid therefore throws before a thread is started.
class UpdaterPlugin final : public CommandPlugin {
 public:
  explicit UpdaterPlugin(UpdaterOptions options) : CommandPlugin("updater"), options_(std::move(options)) {
    on("check", [this](const AppPtr&, const Invocation&, const ResponderPtr& r) {
      in_background(r, [this, r] {
        auto found = updater::check(options_.config);
        if (!found) return r->reject(Json(found.error));
        // There are two levels here: a failed check was rejected above, while a successful one
        // with an empty value means there is no update, which the page sees as null.
        if (!*found.value) return r->resolve(nullptr);
        auto pending = std::make_shared<PendingUpdate>();
        pending->manifest = std::move(**found.value);
        const auto& m = pending->manifest;
        Json answer = {{"rid", 0},
                       {"currentVersion", options_.config.current_version},
                       {"version", m.version},
                       {"date", m.pub_date ? Json(*m.pub_date) : Json(nullptr)},
                       {"body", m.notes ? Json(*m.notes) : Json(nullptr)},
                       {"rawJson", m.raw}};
        // Added only once the rest of the answer is built, so an exception while building it
        // leaves no entry in the table that the page has no rid for.
        answer["rid"] = resource_table().add(pending);
        r->resolve(std::move(answer));
      });
    });
    on("download", [this](const AppPtr&, const Invocation& inv, const ResponderPtr& r) {
      auto pending = take(inv);
      auto channel = channel_id(inv);
      in_background(r, [this, pending, channel, r] {
        if (auto error = download(*pending, channel, r)) return r->reject(Json(*error));
        r->resolve(nullptr);
      }, pending);
    });
    on("install", [this](const AppPtr&, const Invocation& inv, const ResponderPtr& r) {
      auto pending = take(inv);
      in_background(r, [this, pending, r] {
        if (auto error = install(*pending)) return r->reject(Json(*error));
        r->resolve(nullptr);
      }, pending);
    });
    // Both steps run under a single claim of `busy`, so no other command can start on this update
    // between them. A failed download skips the install and its error is the answer.
    on("download_and_install", [this](const AppPtr&, const Invocation& inv, const ResponderPtr& r) {
      auto pending = take(inv);
      auto channel = channel_id(inv);
      in_background(r, [this, pending, channel, r] {
        auto error = download(*pending, channel, r);
        if (!error) error = install(*pending);
        if (error) return r->reject(Json(*error));
        r->resolve(nullptr);
      }, pending);
    });
  }

 private:
  // Gives the caller its own share of the update, so closing the rid in the meantime doesn't free
  // it under a running operation. A rid of -1 or "3" fails the first test; a 7 that isn't in the
  // table fails the second.
  static std::shared_ptr<PendingUpdate> take(const Invocation& inv) {
    const Json rid = inv.args.value("rid", Json(nullptr));
    if (!rid.is_number_integer() || rid.get<std::int64_t>() < 0) throw CommandError("argument `rid` must be the update's resource id");
    auto pending = resource_table().get<PendingUpdate>(rid.get<std::uint64_t>());
    if (!pending) throw CommandError("resource id " + std::to_string(rid.get<std::uint64_t>()) + " is invalid");
    return pending;
  }

  // One operation at a time per update.
  static void in_background(const ResponderPtr& r, std::function<void()> work,
                            std::shared_ptr<PendingUpdate> pending = nullptr) {
    // Claimed before the thread starts, so a second command for the same update is refused at once
    // rather than queued. `check` passes no update and skips this.
    if (pending) {
      std::lock_guard lock(pending->mu);
      if (pending->busy) throw CommandError("this update is already being downloaded or installed");
      pending->busy = true;
    }
    runtime::spawn_detached("updater", [r, work = std::move(work), pending] {
      // Clears `busy` when the work ends, by return or by exception; otherwise the update would
      // refuse every later command.
      struct Release {
        std::shared_ptr<PendingUpdate> p;
        ~Release() {
          if (p) {
            std::lock_guard lock(p->mu);
            p->busy = false;
          }
        }
      } release{pending};
      // An exception leaving a thread's function would end the process, so it becomes a rejection
      // instead.
      try {
        work();
      } catch (const std::exception& e) {
        r->reject(Json(std::string(e.what())));
      }
    });
  }

  // Returns the error text, or nothing on success. The callbacks capture locals by reference, so
  // they must not be used after `updater::download` returns. The lock is taken only to store the
  // result, not during the transfer, and a failed download leaves earlier bytes as they were.
  std::optional<std::string> download(PendingUpdate& p, std::optional<std::uint64_t> channel,
                                      const ResponderPtr& r) const {
    auto send = [&](Json message) {
      if (channel) r->send_channel(*channel, std::move(message));
    };
    updater::Progress progress;
    progress.started = [&](std::optional<std::uint64_t> length) {
      send({{"event", "Started"}, {"data", {{"contentLength", length ? Json(*length) : Json(nullptr)}}}});
    };
    progress.chunk = [&](std::uint64_t n) { send({{"event", "Progress"}, {"data", {{"chunkLength", n}}}}); };
    progress.finished = [&] { send({{"event", "Finished"}}); };
    auto bytes = updater::download(options_.config, p.manifest, progress);
    if (!bytes) return bytes.error;
    std::lock_guard lock(p.mu);
    p.bytes = std::move(*bytes.value);
    return std::nullopt;
  }

  std::optional<std::string> install(PendingUpdate& p) const {
    std::string bytes;
    {
      std::lock_guard lock(p.mu);
      if (!p.bytes) return std::string("the update has not been downloaded");
      // Copied so that the lock isn't held while the program is being replaced; the stored
      // download stays available for another try.
      bytes = *p.bytes;
    }
    const fs::path target = options_.install_target.empty() ? running_program() : options_.install_target;
    auto done = updater::install(bytes, target);
    if (!done) return "couldn't install the update: " + done.error;
    return std::nullopt;
  }

  UpdaterOptions options_;
};

}  // namespace

std::unique_ptr<desktop::Plugin> make_updater_plugin(UpdaterOptions options) {
  return std::make_unique<UpdaterPlugin>(std::move(options));
}

}  // namespace plugins
