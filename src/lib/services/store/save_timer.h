#pragma once
// The delayed write of key-value files: a change asks for a write after a
// quiet spell, and every further change restarts the wait. One thread serves
// every open file of the service.

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "services/store/store_file.h"

namespace sorv::store {

class SaveTimer {
 public:
  SaveTimer() = default;
  ~SaveTimer();
  SaveTimer(const SaveTimer&) = delete;
  SaveTimer& operator=(const SaveTimer&) = delete;

  void schedule(const std::shared_ptr<StoreFile>& file, std::chrono::milliseconds delay);
  void cancel(const StoreFile* file);
  // Ends the thread; writes still waiting are left to the exit's own save.
  void stop();

 private:
  struct Pending {
    std::weak_ptr<StoreFile> file;
    std::chrono::steady_clock::time_point due;
  };
  void loop();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::map<const StoreFile*, Pending> pending_;
  std::thread thread_;
  bool stopping_ = false;
};

}  // namespace sorv::store
