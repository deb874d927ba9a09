#pragma once
// Hands work from any thread to the GTK thread. Answers to bridge calls come
// back from the workers in bursts (a page sends a thousand calls at once);
// they share one wake-up of the main loop instead of a loop source each.

#include <functional>

namespace sorv::platform::gtk {

// Runs `task` on the GTK thread, after the tasks queued before it.
void run_on_main_thread(std::function<void()> task);

}  // namespace sorv::platform::gtk
