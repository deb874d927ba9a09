// The environment that makes the toolkit's and the engine's own words
// Chinese, from whatever the desktop set.
#include "platform/message_language.h"

#include <gtest/gtest.h>

#include <map>

namespace sorv::platform {
namespace {

using Env = std::map<std::string, std::string>;
using Set = std::vector<std::pair<std::string, std::string>>;

// The locales this pretend computer has.
bool installed(const std::string& locale) {
  return locale == "C.UTF-8" || locale == "en_US.UTF-8" || locale == "zh_CN.UTF-8" || locale == "de_DE.UTF-8";
}

Set variables_for(const Env& env) {
  return chinese_message_variables(
      [&env](const std::string& name) -> std::optional<std::string> {
        auto found = env.find(name);
        if (found == env.end()) return std::nullopt;
        return found->second;
      },
      installed);
}

TEST(ChineseMessages, PutsChineseFirstAndLeavesARealLocaleAlone) {
  struct Case {
    Env env;
    Set set;
  };
  const Case cases[] = {
      {{{"LANG", "en_US.UTF-8"}}, {{"LANGUAGE", "zh_CN"}}},
      {{{"LANG", "en_US.UTF-8"}, {"LANGUAGE", "fr:en"}}, {{"LANGUAGE", "zh_CN:fr:en"}}},
      {{{"LANG", "zh_CN.UTF-8"}, {"LANGUAGE", "zh_CN"}}, {}},
      {{{"LANG", "C.UTF-8"}, {"LANGUAGE", "zh_CN:en"}}, {}},
      {{{"LANG", "C.UTF-8"}, {"LANGUAGE", "zh_TW"}}, {{"LANGUAGE", "zh_CN:zh_TW"}}},
      // The plain C locale makes the catalogues ignore LANGUAGE.
      {{{"LANG", "C"}}, {{"LANGUAGE", "zh_CN"}, {"LANG", "C.UTF-8"}}},
      {{{"LANG", "en_US.UTF-8"}, {"LC_ALL", "POSIX"}}, {{"LANGUAGE", "zh_CN"}, {"LC_ALL", "C.UTF-8"}}},
      {{{"LANG", "C"}, {"LC_MESSAGES", "de_DE.UTF-8"}}, {{"LANGUAGE", "zh_CN"}}},
      {{{"LANGUAGE", ""}}, {{"LANGUAGE", "zh_CN"}, {"LC_MESSAGES", "C.UTF-8"}}},
      // A locale the computer lacks leaves the messages in the plain C one.
      {{{"LANG", "fr_FR.UTF-8"}}, {{"LANGUAGE", "zh_CN"}, {"LANG", "C.UTF-8"}}},
      {{{"LANG", "en_US.UTF-8"}, {"LC_MESSAGES", "fr_FR.UTF-8"}}, {{"LANGUAGE", "zh_CN"}, {"LC_MESSAGES", "C.UTF-8"}}},
      {{}, {{"LANGUAGE", "zh_CN"}, {"LC_MESSAGES", "C.UTF-8"}}},
  };
  for (const auto& c : cases) {
    std::string shown;
    for (const auto& [k, v] : c.env) shown += k + "=" + v + " ";
    EXPECT_EQ(variables_for(c.env), c.set) << shown;
  }
}

}  // namespace
}  // namespace sorv::platform
