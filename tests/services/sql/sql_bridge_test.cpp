// The SQL service behind the application's bridge: the compiled-in grants,
// the worker pool and the connections' own threads, with many calls in flight.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <condition_variable>
#include <future>
#include <mutex>

#include "app/app.h"
#include "platform/platform.h"
#include "service_harness.h"
#include "services/factories.h"

namespace sorv {
namespace {

using nlohmann::json;

// The App is built from the compiled-in configuration with a headless platform and only the sql
// and path services, so each call passes through the App's grants and workers.
class SqlThroughTheBridge : public ::testing::Test {
 protected:
  SqlThroughTheBridge() {
    config::ShellContext context;
    // The grants that admit the plugin:sql and plugin:path commands come from these embedded
    // assets.
    config::build_context(context, config::embedded_assets());
    std::vector<std::unique_ptr<Service>> services;
    services.push_back(make_sql_service());
    services.push_back(make_path_service());
    app = std::make_unique<App>(std::move(context), platform::make_headless_platform(), std::move(services),
                                nullptr, std::vector<WindowListener>{}, nullptr);
  }

  // Sends every call at once, as a page's script does, and waits for all answers.
  std::vector<bridge::InvokeResponse> invoke_all(const std::vector<std::pair<std::string, json>>& calls) {
    std::mutex mutex;
    std::condition_variable done;
    std::vector<std::optional<bridge::InvokeResponse>> answers(calls.size());
    std::size_t answered = 0;
    for (std::size_t i = 0; i < calls.size(); ++i) {
      bridge::InvokeRequest request;
      request.command = calls[i].first;
      request.body = bridge::Payload::of_json(calls[i].second);
      // Answers may come on other threads and in any order; the captured index puts each one in
      // its own call's slot.
      app->invoke(std::move(request), [&, i](bridge::InvokeResponse response) {
        std::lock_guard lock(mutex);
        answers[i] = std::move(response);
        ++answered;
        done.notify_all();
      });
    }
    std::unique_lock lock(mutex);
    // The predicate guards against spurious wake-ups; after 60 seconds the test fails instead of
    // hanging.
    EXPECT_TRUE(done.wait_for(lock, std::chrono::seconds(60), [&] { return answered == calls.size(); }));
    std::vector<bridge::InvokeResponse> out;
    for (auto& a : answers) out.push_back(a.value_or(bridge::InvokeResponse::failure("no answer")));
    return out;
  }
  bridge::InvokeResponse invoke(const std::string& command, json args) {
    return invoke_all({{command, args}})[0];
  }

  // Declared before app, so the made-up home exists while the App is built and is removed only
  // after the App is destroyed.
  datatest::TempHome home;
  std::unique_ptr<App> app;
};

TEST_F(SqlThroughTheBridge, SixtyFourCallsInFlightOnOneDatabaseAllAnswer) {
  ASSERT_TRUE(invoke("plugin:sql|load", {{"db", "sqlite:sorv.db"}}).ok);
  ASSERT_TRUE(
      invoke("plugin:sql|execute",
             {{"db", "sqlite:sorv.db"},
              {"query", "CREATE TABLE IF NOT EXISTS customers (id TEXT PRIMARY KEY, name TEXT NOT NULL)"},
              {"values", json::array()}})
          .ok);
  std::vector<std::pair<std::string, json>> calls;
  for (int i = 0; i < 64; ++i) {
    // i = 3, 7, …, 63 gives 16 selects; the other 48 calls insert distinct ids, so the final count
    // is 48.
    if (i % 4 == 3) {
      calls.push_back({"plugin:sql|select",
                       {{"db", "sqlite:sorv.db"},
                        {"query", "SELECT * FROM customers ORDER BY id"},
                        {"values", json::array()}}});
    } else {
      calls.push_back({"plugin:sql|execute",
                       {{"db", "sqlite:sorv.db"},
                        {"query", "INSERT OR REPLACE INTO customers (id,name) VALUES (?,?)"},
                        {"values", {"c" + std::to_string(i), "客户" + std::to_string(i)}}}});
    }
  }
  const auto answers = invoke_all(calls);
  for (std::size_t i = 0; i < answers.size(); ++i)
    EXPECT_TRUE(answers[i].ok) << i << ": " << answers[i].payload.json.dump();
  auto count = invoke("plugin:sql|select", {{"db", "sqlite:sorv.db"},
                                            {"query", "SELECT count(*) AS n FROM customers"},
                                            {"values", json::array()}});
  EXPECT_EQ(count.payload.value(), json::parse(R"([{"n": 48}])"));
}

// While another program holds the database's write lock, the shell's writes
// wait for it, more of them than there are bridge workers. A command of
// another service must still be answered meanwhile, and every waiting write
// once the lock is let go.
TEST_F(SqlThroughTheBridge, CallsWaitingForABusyDatabaseHoldNoWorkerThatOtherCommandsNeed) {
  ASSERT_TRUE(invoke("plugin:sql|load", {{"db", "sqlite:sorv.db"}}).ok);
  ASSERT_TRUE(invoke("plugin:sql|execute", {{"db", "sqlite:sorv.db"},
                                            {"query", "CREATE TABLE hits (n INTEGER)"},
                                            {"values", json::array()}})
                  .ok);
  sqlite3* other = nullptr;
  // This opens the file that loading sqlite:sorv.db created. BEGIN IMMEDIATE takes its write lock,
  // so every insert below must wait.
  ASSERT_EQ(sqlite3_open((home.roaming() / "sorv.db").c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

  constexpr int kWrites = 150;
  std::mutex mutex;
  std::condition_variable changed;
  int answered = 0, failed = 0;
  for (int i = 0; i < kWrites; ++i) {
    bridge::InvokeRequest request;
    request.command = "plugin:sql|execute";
    request.body = bridge::Payload::of_json(
        {{"db", "sqlite:sorv.db"}, {"query", "INSERT INTO hits VALUES (?)"}, {"values", {i}}});
    app->invoke(std::move(request), [&](bridge::InvokeResponse response) {
      std::lock_guard lock(mutex);
      ++answered;
      if (!response.ok) ++failed;
      changed.notify_all();
    });
  }
  // The promise keeps the join answer together with how many writes had answered at that moment; 0
  // shows join was answered while every write was still waiting.
  std::promise<std::pair<bridge::InvokeResponse, int>> joined;
  bridge::InvokeRequest join;
  join.command = "plugin:path|join";
  join.body = bridge::Payload::of_json({{"paths", {"/downloads", "sorv-update.exe"}}});
  app->invoke(std::move(join), [&](bridge::InvokeResponse response) {
    std::lock_guard lock(mutex);
    joined.set_value({std::move(response), answered});
  });
  auto join_answer = joined.get_future();
  // in_time is measured before the lock is let go, and the commit runs either way, so the waiting
  // writes can finish even when join was late.
  const bool in_time = join_answer.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
  ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(other);
  // Every call settles before the test ends: the answers reach locals of it.
  {
    std::unique_lock lock(mutex);
    // The wait lasts until all 150 callbacks have run, since they write to this test's locals.
    EXPECT_TRUE(changed.wait_for(lock, std::chrono::seconds(60), [&] { return answered == kWrites; }));
    EXPECT_EQ(failed, 0);
  }
  join_answer.wait();
  EXPECT_TRUE(in_time) << "plugin:path|join waited behind the database";
  auto [response, writes_answered_before] = join_answer.get();
  EXPECT_TRUE(response.ok);
  // The path service joins the two parts with a single "/".
  EXPECT_EQ(response.payload.value(), "/downloads/sorv-update.exe");
  EXPECT_EQ(writes_answered_before, 0);
  auto count = invoke(
      "plugin:sql|select",
      {{"db", "sqlite:sorv.db"}, {"query", "SELECT count(*) AS n FROM hits"}, {"values", json::array()}});
  // 150 rows means every write that waited on the lock succeeded after it was let go.
  EXPECT_EQ(count.payload.value(), json::parse(R"([{"n": 150}])"));
}

TEST_F(SqlThroughTheBridge, FailuresReachThePageAsTheirText) {
  // Before any load, the failure's text reaches the page as the JSON string payload.
  auto not_loaded = invoke("plugin:sql|execute",
                           {{"db", "sqlite:sorv.db"}, {"query", "SELECT 1"}, {"values", json::array()}});
  EXPECT_FALSE(not_loaded.ok);
  EXPECT_EQ(not_loaded.payload.json, "database sqlite:sorv.db not loaded");
  // A scheme other than sqlite is refused, and the text repeats the whole url.
  auto bad_url = invoke("plugin:sql|load", {{"db", "postgres:sorv.db"}});
  EXPECT_EQ(bad_url.payload.json, "invalid connection url: postgres:sorv.db");
}

}  // namespace
}  // namespace sorv
