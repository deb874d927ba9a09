// One "plugin:sql|select" of one row, dispatched in-process through the
// application's bridge (grant check, worker pool, the connection's own thread)
// and, for comparison, through the service's handler directly.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "app/app.h"
#include "bench_app.h"
#include "config/context.h"
#include "services/factories.h"
#include "sql_products.h"

namespace {

using Clock = std::chrono::steady_clock;
using nlohmann::json;
using sorv::bench::invoke_and_wait;

// Warm-up calls run untimed, so the first connection use and cold caches stay out of the figures.
constexpr int kWarmUp = 500;
constexpr int kRounds = 20000;

// Sorts the samples in place and picks each percentile at the truncated index q*(n-1); with 20000
// samples, p99 reads index 19799. It needs at least one sample, which measure always supplies.
void print_figures(const char* what, std::vector<double>& micros) {
  std::sort(micros.begin(), micros.end());
  auto at = [&](double q) {
    return micros[static_cast<std::size_t>(q * static_cast<double>(micros.size() - 1))];
  };
  double sum = 0;
  for (double m : micros) sum += m;
  std::printf("%-34s median %7.1f us  p90 %7.1f us  p99 %7.1f us  mean %7.1f us  (%zu calls)\n", what,
              at(0.5), at(0.9), at(0.99), sum / static_cast<double>(micros.size()), micros.size());
}

// Times each call on its own with the steady clock, in microseconds, after kWarmUp untimed calls.
template <class Call>
std::vector<double> measure(Call call) {
  for (int i = 0; i < kWarmUp; ++i) call();
  std::vector<double> micros;
  micros.reserve(kRounds);
  for (int i = 0; i < kRounds; ++i) {
    const auto start = Clock::now();
    call();
    micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
  }
  return micros;
}

}  // namespace

int main() {
  // An empty root means the private home could not be made, so the benchmark stops with 1. The
  // directory is removed at the end.
  const std::string root = sorv::bench::make_private_home();
  if (root.empty()) return 1;

  sorv::config::ShellContext context;
  sorv::config::build_context(context, sorv::config::embedded_assets());
  std::vector<std::unique_ptr<sorv::Service>> services;
  services.push_back(sorv::make_sql_service());
  // No set-up hook, no listeners and no command handler; run() is never called, so no windows
  // exist and calls go straight to App::invoke.
  sorv::App app(std::move(context), sorv::platform::make_headless_platform(), std::move(services), nullptr,
                {}, nullptr);

  const json db = "sqlite:sorv.db";
  // Loads the database, creates the table and stores prod-1 so the timed select finds its row; any
  // failure prints the answer's payload and stops before timing.
  for (auto [command, args] :
       {std::pair{"plugin:sql|load", json{{"db", db}}},
        {"plugin:sql|execute",
         json{{"db", db}, {"query", sorv::bench::kCreateProducts}, {"values", json::array()}}},
        {"plugin:sql|execute", json{{"db", db},
                                    {"query", sorv::bench::kUpsertProduct},
                                    {"values", sorv::bench::product_values(1)}}}}) {
    auto answer = invoke_and_wait(app, command, args);
    if (!answer.ok) {
      std::fprintf(stderr, "%s failed: %s\n", command, answer.payload.json.dump().c_str());
      return 1;
    }
  }

  const json select_args = {
      {"db", db}, {"query", "SELECT * FROM products WHERE id=?"}, {"values", {"prod-1"}}};
  std::printf("sql_select: one select of one products row (18 columns)\n");
  auto through_bridge = measure([&] { (void)invoke_and_wait(app, "plugin:sql|select", select_args); });
  print_figures("App::invoke (bridge, in-process)", through_bridge);

  // The direct path finds the service's command spec and runs it with an empty grant list, leaving
  // out the bridge's dispatch.
  sorv::Service* sql = app.service("sql");
  const sorv::CommandSpec* spec = sql->find_command("select");
  sorv::bridge::InvokeRequest request;
  request.command = "plugin:sql|select";
  request.body = sorv::bridge::Payload::of_json(select_args);
  std::vector<sorv::config::CommandGrant> grants;
  sorv::CommandCall call{request, "sql", "select", grants, app.context()};
  auto direct = measure([&] { (void)sorv::run_and_wait(*spec, call); });
  print_figures("handler directly", direct);
  std::printf("target: median through App::invoke under 50 us\n");

  // For comparison, the statement a pull's write-back sends thousands of times.
  int n = 0;
  // n++ % 5000 cycles through 5000 ids, and the 500 warm-up calls advance n too, so the first
  // timed upsert writes prod-500; once an id returns, the row is replaced, not added.
  auto upserts = measure([&] {
    json args = {{"db", db},
                 {"query", sorv::bench::kUpsertProduct},
                 {"values", sorv::bench::product_values(n++ % 5000)}};
    (void)invoke_and_wait(app, "plugin:sql|execute", std::move(args));
  });
  print_figures("INSERT OR REPLACE via App::invoke", upserts);

  // The services' exit work runs before the private home is deleted.
  app.exit_work_and_cleanup();
  std::filesystem::remove_all(root);
  return 0;
}
