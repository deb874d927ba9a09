/*
 * Builds the application context on a dedicated pthread with the enlarged stack, then joins it.
 * The job lives on the caller's stack: the thread writes the context and the abnormal-end flag,
 * and the caller reads them only after the join. Failing either to start the thread or to build
 * the context ends the process.
 */
#include "app/context_thread.h"

#include <pthread.h>

#include <cstdio>
#include <cstring>
#include <exception>

#include "app/context_entry.h"
#include "app/fatal.h"
#include "app/faults.h"

namespace sorv {
namespace {

struct ContextJob {
  config::AssetTable assets;
  config::ShellContext context;
  bool ended_abnormally = false;
};

void report_thread_failure(const char* what) {
  std::fprintf(stderr, "thread 'context creation' failed: %s\n", what);
  std::fflush(stderr);
}

// Exceptions are caught here because one escaping a pthread start routine would terminate the
// process without the message being printed.
void* context_thread_main(void* raw) {
  auto* job = static_cast<ContextJob*>(raw);
  pthread_setname_np(pthread_self(), kContextThreadName);
  try {
    build_context_entry(job->context, std::move(job->assets));
  } catch (const std::exception& e) {
    report_thread_failure(e.what());
    job->ended_abnormally = true;
  } catch (...) {
    report_thread_failure("unknown error");
    job->ended_abnormally = true;
  }
  return nullptr;
}

int start_thread(pthread_t& thread, ContextJob& job) {
  // The test fault reports EAGAIN, as if the system had no room left for another thread.
  if (faults::requested(faults::point::thread_create)) return EAGAIN;
  pthread_attr_t attributes;
  if (int e = pthread_attr_init(&attributes); e != 0) return e;
  int e = pthread_attr_setstacksize(&attributes, kContextThreadStack);
  if (e == 0) e = pthread_create(&thread, &attributes, &context_thread_main, &job);
  pthread_attr_destroy(&attributes);
  return e;
}

}  // namespace

config::ShellContext create_context_on_thread(config::AssetTable assets) {
  ContextJob job;
  job.assets = std::move(assets);
  pthread_t thread{};
  if (int e = start_thread(thread, job); e != 0)
    die_unrecoverable(std::string("unable to create thread with 8MiB stack: ") + std::strerror(e) +
                      " (os error " + std::to_string(e) + ")");
  pthread_join(thread, nullptr);
  // Checked only after the join, so the flag is read once the thread has finished writing it.
  if (job.ended_abnormally) die_unrecoverable("failed to create the generated application context");
  return std::move(job.context);
}

}  // namespace sorv
