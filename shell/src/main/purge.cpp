#include "main/purge.h"

#include <system_error>

#include "data_dir/data_dir.h"
#include "platform/paths.h"

namespace fs = std::filesystem;

namespace shell {

namespace {

std::string join(const std::vector<std::string>& parts, std::string_view sep) {
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i) out.append(sep);
    out.append(parts[i]);
  }
  return out;
}

}  // namespace

bool is_strictly_inside(const fs::path& path, const fs::path& dir) {
  fs::path d = dir;
  if (!d.has_filename() && d.has_relative_path()) d = d.parent_path();  // "a/b/" is "a/b"
  auto p = path.begin();
  for (const auto& part : d) {
    if (p == path.end() || *p != part) return false;
    ++p;
  }
  for (; p != path.end(); ++p) {
    if (!p->empty()) return true;
  }
  return false;
}

PurgeResult purge_data_dir(const std::optional<fs::path>& data_dir) {
  PurgeResult result;
  if (!data_dir) {
    result.fatal = "could not resolve data directory";
    return result;
  }
  if (!platform::is_directory(*data_dir)) return result;

  // Links and junctions followed; on Windows the extended-length form.
  const auto base = platform::canonical_path(*data_dir);
  if (!base) {
    result.fatal = "canonicalize data_dir: " + base.error();
    return result;
  }

  for (std::string_view entry : kPurgeTargets) {
    const fs::path path = *data_dir / fs::path(entry).make_preferred();
    // A link counts as itself: one that leads nowhere is still an entry.
    const bool link = platform::is_link(path);
    if (!link && !data_dir::path_exists(path)) continue;
    const std::string text = platform::path_to_utf8(path);

    const auto target = platform::canonical_path(path);
    if (target) {
      // The data directory itself is not one of its entries: a link to it
      // would take everything else with it.
      if (!is_strictly_inside(*target, *base)) {
        result.errors.push_back("refusing to delete " + text + " \u2014 escapes data dir");
        continue;
      }
      // Links and junctions inside a folder are removed, never followed.
      if (auto removed = platform::remove_tree(*target); !removed) {
        result.errors.push_back("remove " + text + ": " + removed.error());
        continue;
      }
    } else if (!link) {
      result.errors.push_back("canonicalize " + text + ": " + target.error());
      continue;
    }
    // The link itself goes too, also one to nothing or to itself.
    if (link) {
      if (auto removed = platform::remove_tree(path); !removed) {
        result.errors.push_back("remove " + text + ": " + removed.error());
        continue;
      }
    }
    result.removed.push_back(text);
  }
  return result;
}

void purge_local_data(const desktop::AppPtr& app, bool confirmed,
                      const desktop::ResponderPtr& responder, const PurgeDeps& deps) {
  if (!confirmed) {
    responder->reject("purge_local_data requires confirmed=true");
    return;
  }
  deps.shutdown_backend();
  const PurgeResult result = purge_data_dir(deps.resolve_data_dir());
  if (result.fatal) {
    responder->reject(*result.fatal);
    return;
  }
  desktop::Json removed = desktop::Json::array();
  for (const auto& p : result.removed) removed.push_back(p);
  app->emit(std::string(kPurgedEvent), removed);
  if (result.errors.empty()) {
    responder->resolve(removed);
  } else {
    responder->reject(join(result.errors, "; "));
  }
}

}  // namespace shell
