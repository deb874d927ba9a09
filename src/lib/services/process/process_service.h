#pragma once
// The process service with the launcher that "open" starts the desktop's
// opener through; tests give one that records instead of starting anything.

#include <memory>

#include "services/factories.h"
#include "services/opener/launcher.h"

namespace sorv {

std::unique_ptr<Service> make_process_service(Launcher launcher);

// The pattern that "open" admits when the configuration says {"open": true}.
inline constexpr const char* kDefaultOpenPattern = R"(^((mailto:\w+)|(tel:\w+)|(https?://\w+)).+)";

// The page script: a click on a link that targets "_blank" with an address
// beginning "http://", "https://", "mailto:" or "tel:" opens it through
// "plugin:shell|open". It listens on the page body, so it acts before the
// opener's script on window, which then sees the click cancelled.
extern const char* const kShellLinkScript;

}  // namespace sorv
