#pragma once
// The development server's own GLib main loop, on a thread of its own:
// libsoup serves every connection from it, and the answers that the shell's
// workers produce are handed to it through its mailbox.

#include <glib.h>

#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace sorv::devserve {

// Hands tasks to the loop's thread from any thread. Workers keep it past the
// server's end (a call may be answered after the server stopped): once the
// loop is closed, what is posted is dropped on the caller's thread.
class Mailbox {
 public:
  explicit Mailbox(GMainContext* context);
  ~Mailbox();
  Mailbox(const Mailbox&) = delete;
  Mailbox& operator=(const Mailbox&) = delete;

  // Queued, never run inside the call, even on the loop's own thread.
  void post(std::function<void()> task);
  void close();

 private:
  std::mutex mutex_;
  GMainContext* context_;
  bool open_ = true;
};

class LoopThread {
 public:
  LoopThread();
  ~LoopThread();
  LoopThread(const LoopThread&) = delete;
  LoopThread& operator=(const LoopThread&) = delete;

  GMainContext* context() const { return context_; }
  const std::shared_ptr<Mailbox>& mailbox() const { return mailbox_; }

  // Runs `setup` on the new thread with the loop's context as its thread
  // default, then, if it succeeded, the loop until quit() is called there.
  void start(std::function<bool()> setup);
  // On the loop's thread: ends the loop once the current task returns.
  void quit();
  // Waits for the thread. The mailbox is closed, and what it still held has
  // run or been dropped, before this returns.
  void join();

 private:
  GMainContext* context_;
  GMainLoop* loop_;
  std::shared_ptr<Mailbox> mailbox_;
  std::thread thread_;
};

// Calls `fire` on the loop's thread once a deadline is reached; re-armed or
// cleared at will. Destroyed on the loop's thread.
class Deadline {
 public:
  Deadline(GMainContext* context, std::function<void()> fire);
  ~Deadline();
  Deadline(const Deadline&) = delete;
  Deadline& operator=(const Deadline&) = delete;

  void arm_in(int ms);
  void clear();

 private:
  static gboolean dispatch(gpointer self);
  GSource* source_;
  bool armed_ = false;
  std::function<void()> fire_;
};

}  // namespace sorv::devserve
