#pragma once
// The language of the words that the toolkit and the browser engine choose
// themselves (form validation messages, their dialogs and menus): the shop's,
// Simplified Chinese, whatever language the desktop runs in. Both take those
// words from their message catalogues, so the choice is made through the
// environment, before either starts (the engine's page processes inherit it).

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace sorv::platform {

using EnvReader = std::function<std::optional<std::string>(const std::string& name)>;
using LocaleCheck = std::function<bool(const std::string& locale)>;

// The variables to set: LANGUAGE with Chinese first (the desktop's own
// choices after it), and, where the messages locale is the plain "C" one or
// one this computer does not have (either makes the catalogues ignore
// LANGUAGE), "C.UTF-8" instead.
std::vector<std::pair<std::string, std::string>> chinese_message_variables(const EnvReader& env,
                                                                           const LocaleCheck& installed);

// Sets them in this process; call before the toolkit starts and before any
// other thread runs.
void prefer_chinese_messages();

}  // namespace sorv::platform
