/*
 * Works out which environment variables must change for message catalogues to pick Simplified
 * Chinese, then sets them in the process. chinese_message_variables is pure: it takes the
 * environment and an installed-locale check as functions. prefer_chinese_messages supplies getenv
 * and a newlocale probe, then calls setenv for each returned pair.
 */
#include "platform/message_language.h"

#include <locale.h>

#include <cstdlib>

namespace sorv::platform {
namespace {

constexpr char kChinese[] = "zh_CN";

bool is_plain_c(const std::string& locale) { return locale.empty() || locale == "C" || locale == "POSIX"; }

}  // namespace

std::vector<std::pair<std::string, std::string>> chinese_message_variables(const EnvReader& env,
                                                                           const LocaleCheck& installed) {
  auto value = [&env](const char* name) { return env(name).value_or(""); };
  std::vector<std::pair<std::string, std::string>> set;
  const std::string languages = value("LANGUAGE");
  // A LANGUAGE equal to "zh_CN" or starting with "zh_CN:" is left alone; "de:en" becomes
  // "zh_CN:de:en", and an unset value becomes "zh_CN".
  if (languages != kChinese && languages.rfind(std::string(kChinese) + ":", 0) != 0)
    set.emplace_back("LANGUAGE", languages.empty() ? kChinese : std::string(kChinese) + ":" + languages);
  // The messages locale is the first of these that is set.
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const std::string locale = value(name);
    if (locale.empty()) continue;
    if (is_plain_c(locale) || !installed(locale)) set.emplace_back(name, "C.UTF-8");
    // Only the first non-empty variable is examined, since it decides the messages locale; a
    // usable locale adds nothing.
    return set;
  }
  // With none of the three set, LC_MESSAGES is added so the catalogues still honour LANGUAGE.
  set.emplace_back("LC_MESSAGES", "C.UTF-8");
  return set;
}

void prefer_chinese_messages() {
  auto from_environment = [](const std::string& name) -> std::optional<std::string> {
    const char* v = std::getenv(name.c_str());
    if (v == nullptr) return std::nullopt;
    return std::string(v);
  };
  auto installed = [](const std::string& locale) {
    locale_t probe = ::newlocale(LC_MESSAGES_MASK, locale.c_str(), static_cast<locale_t>(nullptr));
    if (probe == static_cast<locale_t>(nullptr)) return false;
    ::freelocale(probe);
    return true;
  };
  for (const auto& [name, value] : chinese_message_variables(from_environment, installed))
    ::setenv(name.c_str(), value.c_str(), 1);
}

}  // namespace sorv::platform
