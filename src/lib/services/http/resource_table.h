#pragma once
// Objects that the HTTP service keeps for the page between calls (prepared
// requests, response bodies), named by resource ids. Both kinds draw their ids
// from one counter, so an id never names two things.

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/result.h"

namespace sorv::http {

using ResourceId = std::uint32_t;

inline Error invalid_resource(ResourceId rid) {
  return make_error("The resource id " + std::to_string(rid) + " is invalid.");
}

template <class T>
class ResourceTable {
 public:
  explicit ResourceTable(std::atomic<ResourceId>& counter) : counter_(counter) {}

  ResourceId add(std::shared_ptr<T> item) {
    ResourceId rid = counter_.fetch_add(1);
    std::lock_guard lock(mutex_);
    items_.emplace(rid, std::move(item));
    return rid;
  }
  Result<std::shared_ptr<T>> get(ResourceId rid) const {
    std::lock_guard lock(mutex_);
    auto it = items_.find(rid);
    if (it == items_.end()) return invalid_resource(rid);
    return it->second;
  }
  Result<std::shared_ptr<T>> take(ResourceId rid) {
    std::lock_guard lock(mutex_);
    auto it = items_.find(rid);
    if (it == items_.end()) return invalid_resource(rid);
    auto item = std::move(it->second);
    items_.erase(it);
    return item;
  }
  std::vector<std::shared_ptr<T>> take_all() {
    std::lock_guard lock(mutex_);
    std::vector<std::shared_ptr<T>> all;
    for (auto& [rid, item] : items_) all.push_back(std::move(item));
    items_.clear();
    return all;
  }

 private:
  std::atomic<ResourceId>& counter_;
  mutable std::mutex mutex_;
  std::map<ResourceId, std::shared_ptr<T>> items_;
};

}  // namespace sorv::http
