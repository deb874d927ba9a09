#include "platform/gtk/main_thread_queue.h"

#include <glib.h>

#include <mutex>
#include <vector>

namespace sorv::platform::gtk {
namespace {

std::mutex queue_mutex;
std::vector<std::function<void()>> queued;  // under queue_mutex

gboolean run_queued(gpointer) {
  std::vector<std::function<void()>> tasks;
  {
    std::lock_guard lock(queue_mutex);
    tasks.swap(queued);
  }
  for (auto& task : tasks) task();
  return G_SOURCE_REMOVE;
}

}  // namespace

void run_on_main_thread(std::function<void()> task) {
  bool first;
  {
    std::lock_guard lock(queue_mutex);
    first = queued.empty();
    queued.push_back(std::move(task));
  }
  // Only the task that finds the queue empty wakes the loop; the ones after it
  // are run by that same wake-up.
  if (first) g_main_context_invoke_full(nullptr, G_PRIORITY_DEFAULT, run_queued, nullptr, nullptr);
}

}  // namespace sorv::platform::gtk
