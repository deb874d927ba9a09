// The one reader of command arguments: each kind it reads, what it refuses,
// and that every service refuses a mistyped argument with the same text.
#include "bridge/arguments.h"

#include <gtest/gtest.h>

#include <functional>

#include "../services/sql/service_harness.h"
#include "services/core_modules.h"
#include "services/factories.h"

namespace sorv::bridge {
namespace {

using nlohmann::json;

// "= <value>" for a value read, else the error text.
template <class T>
std::string read(const json& args) {
  auto value = Arguments(args, "cmd").get<T>("k");
  return value ? "= " + json(value.value()).dump() : value.error().message;
}

template <class T>
std::string read_optional(const json& args) {
  auto value = Arguments(args, "cmd").optional<T>("k");
  if (!value) return value.error().message;
  return value.value() ? "= " + json(*value.value()).dump() : "nothing";
}

std::string refused(const char* expected) {
  return std::string("invalid args `k` for command `cmd`: expected ") + expected;
}

struct Case {
  json args;
  std::function<std::string(const json&)> reader;
  std::string answer;
};

TEST(Arguments, ReadsTheKindAskedForAndRefusesEveryOther) {
  const Case cases[] = {
      {{{"k", "农资"}}, read<std::string>, "= \"农资\""},
      {{{"k", 5}}, read<std::string>, refused("a text")},
      {json::object(), read<std::string>, refused("a text")},
      {{{"k", nullptr}}, read<std::string>, refused("a text")},
      // Arguments that are no object (an array, raw bytes' null) hold no key.
      {json::array({"k"}), read<std::string>, refused("a text")},
      {nullptr, read<std::string>, refused("a text")},
      {{{"k", true}}, read<bool>, "= true"},
      {{{"k", 1}}, read<bool>, refused("a boolean")},
      {{{"k", 7}}, read<std::uint32_t>, "= 7"},
      {{{"k", 7.0}}, read<std::uint32_t>, "= 7"},
      {{{"k", 4294967295u}}, read<std::uint32_t>, "= 4294967295"},
      {{{"k", 4294967296u}}, read<std::uint32_t>, refused("a whole number of at least 0")},
      {{{"k", -1}}, read<std::uint32_t>, refused("a whole number of at least 0")},
      {{{"k", 2.5}}, read<std::uint32_t>, refused("a whole number of at least 0")},
      {{{"k", true}}, read<std::uint32_t>, refused("a whole number of at least 0")},
      {{{"k", "7"}}, read<std::uint32_t>, refused("a whole number of at least 0")},
      {{{"k", 18446744073709551615u}}, read<std::uint64_t>, "= 18446744073709551615"},
      {{{"k", 1.8446744073709552e19}}, read<std::uint64_t>, refused("a whole number of at least 0")},
      {{{"k", -3}}, read<std::int64_t>, "= -3"},
      {{{"k", 1e300}}, read<std::int64_t>, refused("a whole number")},
      {{{"k", 0.5}}, read<double>, "= 0.5"},
      {{{"k", false}}, read<double>, refused("a number")},
      {{{"k", {0, 255}}}, read<std::vector<std::uint8_t>>, "= [0,255]"},
      {{{"k", {0, 256}}}, read<std::vector<std::uint8_t>>, refused("an array of bytes")},
      {{{"k", {-1}}}, read<std::vector<std::uint8_t>>, refused("an array of bytes")},
      {{{"k", json::array()}}, read<std::vector<std::string>>, "= []"},
      {{{"k", {"a", 1}}}, read<std::vector<std::string>>, refused("an array of texts")},
      {{{"k", json::array({json::array({"Accept", "*/*"})})}},
       read<std::vector<std::pair<std::string, std::string>>>,
       "= [[\"Accept\",\"*/*\"]]"},
      {{{"k", json::array({json::array({"Accept"})})}},
       read<std::vector<std::pair<std::string, std::string>>>,
       refused("an array of pairs [a text, a text]")},
      {{{"k", {{"SHOP", "农资"}}}}, read<std::map<std::string, std::string>>, "= {\"SHOP\":\"农资\"}"},
      {{{"k", {{"SHOP", 1}}}}, read<std::map<std::string, std::string>>, refused("an object of texts")},
      {json::object(), read_optional<std::string>, "nothing"},
      {{{"k", nullptr}}, read_optional<std::string>, "nothing"},
      {{{"k", "x"}}, read_optional<std::string>, "= \"x\""},
      {{{"k", 1}}, read_optional<std::string>, refused("a text")},
  };
  for (const auto& c : cases) EXPECT_EQ(c.reader(c.args), c.answer) << c.args.dump();
}

TEST(Arguments, NamesAKeyInsideAnObjectArgumentByItsPath) {
  const json args = {{"clientConfig", {{"url", 5}}}, {"flat", 1}};
  Arguments call(args, "fetch");
  auto config = call.object("clientConfig");
  ASSERT_TRUE(config);
  EXPECT_EQ(config.value().get<std::string>("url").error().message,
            "invalid args `clientConfig.url` for command `fetch`: expected a text");
  EXPECT_EQ(call.object("flat").error().message,
            "invalid args `flat` for command `fetch`: expected an object");
  auto absent = call.object_or_empty("options");
  ASSERT_TRUE(absent);
  EXPECT_EQ(absent.value().get_or<std::string>("cwd", "/").value(), "/");
}

struct ServiceCase {
  std::function<std::unique_ptr<Service>()> make;
  const char* command;
  json args;
  const char* error;
};

// Each service reads its arguments through the one reader, so a mistyped
// argument is refused alike wherever it is sent, before anything runs.
TEST(Arguments, EveryServiceRefusesAMistypedArgumentAlike) {
  const ServiceCase cases[] = {
      {[] { return make_sql_service(); },
       "load",
       {{"db", 1}},
       "invalid args `db` for command `load`: expected a text"},
      {[] { return make_sql_service(); },
       "execute",
       {{"db", "sqlite:sorv.db"}, {"query", "SELECT 1"}, {"values", "1"}},
       "invalid args `values` for command `execute`: expected an array"},
      {[] { return make_store_service(); },
       "get",
       {{"rid", "1"}, {"key", "token"}},
       "invalid args `rid` for command `get`: expected a whole number of at least 0"},
      {[] { return make_store_service(); },
       "load",
       {{"path", "auth.json"}, {"options", {{"createNew", "yes"}}}},
       "invalid args `options.createNew` for command `load`: expected a boolean"},
      {[] { return make_http_service(); },
       "fetch",
       {{"clientConfig", {{"url", "https://shop.example.com/"}, {"data", {1, 300}}}}},
       "invalid args `clientConfig.data` for command `fetch`: expected an array of bytes"},
      {[] { return make_http_service(); },
       "fetch_send",
       {{"rid", -1}},
       "invalid args `rid` for command `fetch_send`: expected a whole number of at least 0"},
      {[] { return make_process_service(); },
       "execute",
       {{"program", "cmd"}, {"args", "/c"}},
       "invalid args `args` for command `execute`: expected an array of texts"},
      {[] { return make_opener_service(OpenerSettings{}); },
       "open_url",
       {{"url", "mailto:a@b.c"}, {"with", 1}},
       "invalid args `with` for command `open_url`: expected a text"},
      {[] { return make_path_service(); },
       "join",
       {{"paths", {"a", 1}}},
       "invalid args `paths` for command `join`: expected an array of texts"},
      {[] { return make_path_service(); },
       "resolve_directory",
       {{"directory", "7"}},
       "invalid args `directory` for command `resolve_directory`: expected a whole number"},
      {[] { return make_window_state_service(WindowStateSettings{}); },
       "restore_state",
       {{"label", 1}},
       "invalid args `label` for command `restore_state`: expected a text"},
  };
  datatest::ServiceCaller caller;
  for (const auto& c : cases) {
    auto service = c.make();
    auto answer = caller.call(*service, c.command, c.args);
    EXPECT_FALSE(answer.ok) << service->name() << " " << c.command;
    EXPECT_EQ(answer.error, c.error) << service->name() << " " << c.command;
  }
}

}  // namespace
}  // namespace sorv::bridge
