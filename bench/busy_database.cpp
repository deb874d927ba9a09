// How long a command of another service waits while the database is busy:
// another program holds the write lock, so the four connections of the pool
// wait for it and 120 more writes queue behind them, then one
// "plugin:path|join" is sent. Everything goes through the application's
// bridge in-process (grant check, worker pool, the pool's connection threads).
//
// usage: bench_busy_database [queued writes, default 120] [seconds to hold the lock at most, default 60]
#include <sqlite3.h>
#include <stdlib.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>

#include "app/app.h"
#include "bench_app.h"
#include "config/context.h"
#include "services/factories.h"

namespace {

using Clock = std::chrono::steady_clock;
using nlohmann::json;

// Elapsed time on the steady clock as fractional milliseconds, so 1,500 microseconds reads as 1.5.
double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  // Both arguments go through atoi, so text that is not a number reads as 0: no queued writes, or
  // no wait at all for the join.
  const int queued = argc > 1 ? std::atoi(argv[1]) : 120;
  const int hold_seconds = argc > 2 ? std::atoi(argv[2]) : 60;

  // make_private_home points HOME and XDG_CONFIG_HOME at a fresh folder; an empty root means
  // mkdtemp failed.
  const std::string root = sorv::bench::make_private_home();
  if (root.empty()) return 1;

  sorv::config::ShellContext context;
  sorv::config::build_context(context, sorv::config::embedded_assets());
  // The database file that the second, plain SQLite connection opens below to take the write lock:
  // the private config folder, the context's identifier, then sorv.db.
  const std::string file = root + "/config/" + context.config.identifier + "/sorv.db";
  std::vector<std::unique_ptr<sorv::Service>> services;
  services.push_back(sorv::make_sql_service());
  services.push_back(sorv::make_path_service());
  sorv::App app(std::move(context), sorv::platform::make_headless_platform(), std::move(services), nullptr,
                {}, nullptr);

  std::mutex mutex;
  std::condition_variable changed;
  int answered = 0, failed = 0;
  // Every answer that arrives takes the mutex before it changes the counters. count decides
  // whether the answer adds to answered, while a failure is always counted. notify_all wakes both
  // wait_answers and the join's wait, which share one condition variable.
  auto send = [&](const char* command, json args, bool count) {
    sorv::bridge::InvokeRequest request;
    request.command = command;
    request.body = sorv::bridge::Payload::of_json(std::move(args));
    app.invoke(std::move(request), [&, count](sorv::bridge::InvokeResponse response) {
      std::lock_guard lock(mutex);
      if (count) ++answered;
      if (!response.ok) ++failed;
      changed.notify_all();
    });
  };
  // Blocks until the running total of counted answers reaches n, so callers pass totals that
  // include the two set-up answers.
  auto wait_answers = [&](int n) {
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return answered >= n; });
  };

  // Each set-up step is awaited, so the table exists before any insert is sent.
  send("plugin:sql|load", {{"db", "sqlite:sorv.db"}}, true);
  wait_answers(1);
  send("plugin:sql|execute",
       {{"db", "sqlite:sorv.db"}, {"query", "CREATE TABLE hits (n INTEGER)"}, {"values", json::array()}},
       true);
  wait_answers(2);
  if (failed != 0) {
    std::fprintf(stderr, "set-up failed\n");
    return 1;
  }

  // BEGIN IMMEDIATE takes SQLite's write lock at once and holds it until COMMIT, so every INSERT
  // the service runs has to wait.
  sqlite3* other = nullptr;
  if (sqlite3_open(file.c_str(), &other) != SQLITE_OK ||
      sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
    std::fprintf(stderr, "could not take the write lock\n");
    return 1;
  }
  // Four more than queued keep each of the four pool connections busy with its own write, for
  // example 124 writes with the default 120.
  const int writes = 4 + queued;
  const auto sent = Clock::now();
  for (int i = 0; i < writes; ++i)
    send("plugin:sql|execute",
         {{"db", "sqlite:sorv.db"}, {"query", "INSERT INTO hits VALUES (?)"}, {"values", {i}}}, true);

  bool joined = false;
  double join_ms = -1;
  int answered_before_join = 0;
  {
    sorv::bridge::InvokeRequest request;
    request.command = "plugin:path|join";
    request.body = sorv::bridge::Payload::of_json({{"paths", {"/downloads", "sorv-update.exe"}}});
    const auto start = Clock::now();
    app.invoke(std::move(request), [&, start](sorv::bridge::InvokeResponse) {
      std::lock_guard lock(mutex);
      joined = true;
      join_ms = ms_since(start);
      // The two set-up answers are taken off, which leaves only the inserts that were answered
      // before the join.
      answered_before_join = answered - 2;
      changed.notify_all();
    });
    std::unique_lock lock(mutex);
    // Waits at most hold_seconds. If the join has not answered by then, the lock is let go anyway
    // and join_ms stays -1 until it does.
    changed.wait_for(lock, std::chrono::seconds(hold_seconds), [&] { return joined; });
  }
  sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
  const auto released = Clock::now();
  // Two set-up answers plus one for each insert.
  wait_answers(2 + writes);
  const double drain_ms = ms_since(released);
  {
    std::unique_lock lock(mutex);
    // This covers a join that timed out above. It can only answer after COMMIT, and its result
    // must be in before it is printed.
    changed.wait(lock, [&] { return joined; });
  }
  sqlite3_close(other);

  std::printf("busy_database: %d writes waiting on a held write lock (4 connections, %d queued)\n", writes,
              queued);
  std::printf("plugin:path|join answered after %.3f ms%s, %d writes answered before it\n", join_ms,
              join_ms > hold_seconds * 1000.0 ? " (after the lock was let go)" : "", answered_before_join);
  std::printf("writes answered %.1f ms after the lock was let go, %d failed, %.1f ms after they were sent\n",
              drain_ms, failed, ms_since(sent));
  std::printf("target: plugin:path|join answers within milliseconds, whatever the database does\n");

  // The application finishes its work before the folder that holds its database is removed.
  app.exit_work_and_cleanup();
  std::filesystem::remove_all(root);
  return 0;
}
