// Objects a page refers to by resource id ("rid") across commands.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

namespace plugins {

class ResourceTable {
 public:
  std::uint64_t add(std::shared_ptr<void> object) {
    std::lock_guard lock(mu_);
    objects_[next_] = std::move(object);
    return next_++;
  }
  template <class T>
  std::shared_ptr<T> get(std::uint64_t rid) {
    std::lock_guard lock(mu_);
    auto it = objects_.find(rid);
    return it == objects_.end() ? nullptr : std::static_pointer_cast<T>(it->second);
  }
  bool close(std::uint64_t rid) {
    std::lock_guard lock(mu_);
    return objects_.erase(rid) > 0;
  }

 private:
  std::mutex mu_;
  std::uint64_t next_ = 1;
  std::map<std::uint64_t, std::shared_ptr<void>> objects_;
};

// The process's one table, shared by the updater and the resources module.
ResourceTable& resource_table();

}  // namespace plugins
