#pragma once
// What the benchmarks that drive the application's bridge in-process share:
// a private home, and a call that waits for its answer.

#include <stdlib.h>

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>

#include "app/app.h"

namespace sorv::bench {

// A fresh folder under the temp folder made HOME (and its config folder
// XDG_CONFIG_HOME), so a benchmark never touches a real user's database;
// "" when it cannot be made.
inline std::string make_private_home() {
  std::string root = (std::filesystem::temp_directory_path() / "sorv-bench-XXXXXX").string();
  if (::mkdtemp(root.data()) == nullptr) return {};
  ::setenv("HOME", root.c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
  return root;
}

inline bridge::InvokeResponse invoke_and_wait(App& app, const std::string& command, nlohmann::json args) {
  bridge::InvokeRequest request;
  request.command = command;
  request.body = bridge::Payload::of_json(std::move(args));
  std::mutex mutex;
  std::condition_variable done;
  std::optional<bridge::InvokeResponse> answer;
  app.invoke(std::move(request), [&](bridge::InvokeResponse response) {
    std::lock_guard lock(mutex);
    answer = std::move(response);
    done.notify_one();
  });
  std::unique_lock lock(mutex);
  done.wait(lock, [&] { return answer.has_value(); });
  return std::move(*answer);
}

}  // namespace sorv::bench
