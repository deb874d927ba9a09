// A select that answers one large BLOB, through the application's bridge and
// the wire form the page receives: the time it takes and the memory it needs
// beside the BLOB's own size.
//   bench_sql_blob [MiB, default 20]
#include <stdlib.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "app/app.h"
#include "bench_app.h"
#include "bridge/wire.h"
#include "config/context.h"
#include "services/factories.h"

namespace {

using nlohmann::json;
using sorv::bench::invoke_and_wait;

// ru_maxrss is the process's peak resident size in kilobytes on Linux, so it never falls and
// dividing by 1024 gives MiB.
double peak_mib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

}  // namespace

int main(int argc, char** argv) {
  const long mib = argc > 1 ? std::atol(argv[1]) : 20;
  const std::string root = sorv::bench::make_private_home();
  if (root.empty()) return 1;

  sorv::config::ShellContext context;
  sorv::config::build_context(context, sorv::config::embedded_assets());
  std::vector<std::unique_ptr<sorv::Service>> services;
  services.push_back(sorv::make_sql_service());
  sorv::App app(std::move(context), sorv::platform::make_headless_platform(), std::move(services), nullptr, {},
                nullptr);
  const json db = "sqlite:sorv.db";
  (void)invoke_and_wait(app, "plugin:sql|load", {{"db", db}});
  // randomblob makes a single row of mib × 1,048,576 random bytes, for example 20,971,520 with the
  // default 20.
  const std::string make = "CREATE TABLE pictures AS SELECT randomblob(" + std::to_string(mib * 1024 * 1024) + ") AS b";
  if (auto made = invoke_and_wait(app, "plugin:sql|execute", {{"db", db}, {"query", make}, {"values", json::array()}});
      !made.ok) {
    std::fprintf(stderr, "%s\n", made.payload.json_dump().c_str());
    return 1;
  }
  // Taken after the table is built, so any growth beyond it comes from the select and its wire
  // conversion.
  const double before = peak_mib();
  const auto start = std::chrono::steady_clock::now();
  auto answer = invoke_and_wait(app, "plugin:sql|select",
                                {{"db", db}, {"query", "SELECT b FROM pictures"}, {"values", json::array()}});
  // The timing covers both the select and its conversion to the JSON text the page receives.
  auto wire = sorv::bridge::wire::to_answer(std::move(answer));
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const double size = static_cast<double>(mib);
  std::printf("sql_blob: select of one %ld MiB BLOB through the bridge, answer %.1f MiB of JSON text\n", mib,
              static_cast<double>(wire.body.size()) / (1024.0 * 1024.0));
  std::printf("  %.2f s (%.1f ms a MiB); peak memory %.0f MiB before, %.0f MiB after (%.1f times the BLOB)\n",
              seconds, seconds * 1000.0 / size, before, peak_mib(), (peak_mib() - before) / size);
  app.exit_work_and_cleanup();
  // The private home, database included, is removed after the application has finished its work.
  std::filesystem::remove_all(root);
  return 0;
}
