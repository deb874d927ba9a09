/*
 * Saves StoreFiles from one thread, which starts on the first schedule. Each file's due time is
 * now plus the delay, and a new schedule replaces the earlier time, so repeated changes push the
 * write back. Entries are keyed by the file's address and hold only a weak pointer, so a file
 * freed before its time is skipped. Saves run with the lock released, so schedule and cancel can
 * proceed meanwhile.
 */
#include "services/store/save_timer.h"

#include <vector>

namespace sorv::store {

SaveTimer::~SaveTimer() { stop(); }

void SaveTimer::schedule(const std::shared_ptr<StoreFile>& file, std::chrono::milliseconds delay) {
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    pending_[file.get()] = Pending{file, std::chrono::steady_clock::now() + delay};
    if (!thread_.joinable()) thread_ = std::thread([this] { loop(); });
  }
  wake_.notify_one();
}

void SaveTimer::cancel(const StoreFile* file) {
  std::lock_guard lock(mutex_);
  pending_.erase(file);
}

void SaveTimer::stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    pending_.clear();
  }
  wake_.notify_one();
  // A stop called on the timer's own thread does not join it, since a thread cannot join itself.
  if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}

void SaveTimer::loop() {
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    if (pending_.empty()) {
      wake_.wait(lock);
      continue;
    }
    auto next = std::chrono::steady_clock::time_point::max();
    // The map is ordered by address, not by time, so every entry is scanned for the earliest due
    // time.
    for (const auto& [key, pending] : pending_) next = std::min(next, pending.due);
    if (std::chrono::steady_clock::now() < next) {
      wake_.wait_until(lock, next);
      continue;
    }
    std::vector<std::shared_ptr<StoreFile>> due;
    const auto now = std::chrono::steady_clock::now();
    for (auto it = pending_.begin(); it != pending_.end();) {
      if (it->second.due > now) {
        ++it;
        continue;
      }
      // An entry whose file is gone is dropped without a save.
      if (auto file = it->second.file.lock()) due.push_back(std::move(file));
      it = pending_.erase(it);
    }
    lock.unlock();
    // A failed write keeps the map unsaved; the next save or the exit retries.
    for (const auto& file : due) (void)file->save();
    lock.lock();
  }
}

}  // namespace sorv::store
