#include "devserve/loop.h"

#include <utility>

namespace sorv::devserve {
namespace {

gboolean run_task(gpointer data) {
  (*static_cast<std::function<void()>*>(data))();
  return G_SOURCE_REMOVE;
}

void free_task(gpointer data) { delete static_cast<std::function<void()>*>(data); }

// A source that dispatches only when its ready time has come.
gboolean dispatch_when_ready(GSource*, GSourceFunc callback, gpointer data) { return callback(data); }
GSourceFuncs kDeadlineFuncs = {nullptr, nullptr, dispatch_when_ready, nullptr, nullptr, nullptr};

}  // namespace

Mailbox::Mailbox(GMainContext* context) : context_(g_main_context_ref(context)) {}

Mailbox::~Mailbox() { g_main_context_unref(context_); }

void Mailbox::post(std::function<void()> task) {
  auto* held = new std::function<void()>(std::move(task));
  std::unique_lock lock(mutex_);
  if (!open_) {
    lock.unlock();
    delete held;
    return;
  }
  GSource* source = g_idle_source_new();
  g_source_set_priority(source, G_PRIORITY_DEFAULT);
  g_source_set_callback(source, run_task, held, free_task);
  g_source_attach(source, context_);
  g_source_unref(source);
}

void Mailbox::close() {
  std::lock_guard lock(mutex_);
  open_ = false;
}

LoopThread::LoopThread()
    : context_(g_main_context_new()),
      loop_(g_main_loop_new(context_, FALSE)),
      mailbox_(std::make_shared<Mailbox>(context_)) {}

LoopThread::~LoopThread() {
  join();
  g_main_loop_unref(loop_);
  g_main_context_unref(context_);
}

void LoopThread::start(std::function<bool()> setup) {
  thread_ = std::thread([this, setup = std::move(setup)] {
    g_main_context_push_thread_default(context_);
    if (setup()) g_main_loop_run(loop_);
    // Tasks posted before the close run now, while their objects still live.
    mailbox_->close();
    while (g_main_context_iteration(context_, FALSE)) {
    }
    g_main_context_pop_thread_default(context_);
  });
}

void LoopThread::quit() { g_main_loop_quit(loop_); }

void LoopThread::join() {
  if (thread_.joinable()) thread_.join();
  mailbox_->close();
}

Deadline::Deadline(GMainContext* context, std::function<void()> fire)
    : source_(g_source_new(&kDeadlineFuncs, sizeof(GSource))), fire_(std::move(fire)) {
  g_source_set_callback(source_, dispatch, this, nullptr);
  g_source_set_ready_time(source_, -1);
  g_source_attach(source_, context);
}

Deadline::~Deadline() {
  g_source_destroy(source_);
  g_source_unref(source_);
}

void Deadline::arm_in(int ms) {
  armed_ = true;
  g_source_set_ready_time(source_, g_get_monotonic_time() + static_cast<gint64>(ms) * 1000);
}

// Each change of a ready time wakes the loop once more: none when there is
// nothing to change.
void Deadline::clear() {
  if (!armed_) return;
  armed_ = false;
  g_source_set_ready_time(source_, -1);
}

gboolean Deadline::dispatch(gpointer self) {
  auto* deadline = static_cast<Deadline*>(self);
  deadline->clear();
  // The callback may destroy this deadline; nothing of it is touched after.
  auto fire = deadline->fire_;
  fire();
  return G_SOURCE_CONTINUE;
}

}  // namespace sorv::devserve
