#pragma once
// The running copy's side of the guard. A thread of its own accepts second
// starts on the socket and reads their messages, so that a copy which
// connects and says nothing, or says it slowly, never holds up the event
// loop: only a finished hand-over leaves this thread. The same thread keeps
// the guard's files in place: a socket or lock file deleted while the copy
// runs is made again, so later starts still find the running copy.

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <thread>

#include "services/single_instance/endpoint.h"
#include "services/single_instance/handover.h"

namespace sorv::single_instance {

struct ListenerOptions {
  std::string socket_path;
  std::string lock_path;
  // How long a connected copy has to send its whole message.
  std::chrono::milliseconds read_timeout{5000};
  // How often the guard's files are looked at.
  std::chrono::milliseconds check_interval{500};
  // Connections being read at once; more are closed unread.
  std::size_t max_pending = 32;
};

class Listener {
 public:
  // Called on the listener's thread with a finished hand-over; `answer`
  // sends the running copy's reply and closes the connection. It may be
  // called on any thread, once.
  using Deliver = std::function<void(Handover handover, std::function<void()> answer)>;

  // Takes over the held lock; listens at once, so a copy that starts next
  // finds the socket even before the thread has run.
  Listener(ListenerOptions options, Fd lock, Deliver deliver);
  ~Listener();  // stops the thread and removes the socket file
  Listener(const Listener&) = delete;
  Listener& operator=(const Listener&) = delete;

 private:
  struct Pending {
    Fd fd;
    std::string bytes;
    std::chrono::steady_clock::time_point deadline;
  };

  void run();
  void accept_all();
  // Reads what has arrived; false when the connection is done with.
  bool read_from(Pending& pending);
  void keep_files();
  void bind_socket();

  ListenerOptions options_;
  Fd lock_;
  Deliver deliver_;
  Fd socket_;
  dev_t socket_device_ = 0;
  ino_t socket_inode_ = 0;
  Fd wake_read_, wake_write_;
  std::atomic<bool> stopping_{false};
  std::map<int, Pending> pending_;
  std::thread thread_;
};

}  // namespace sorv::single_instance
