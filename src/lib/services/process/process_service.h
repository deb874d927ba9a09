#pragma once
// The process service with the launcher that "open" starts the desktop's
// opener through; tests give one that records instead of starting anything.

#include <memory>
#include <string_view>

#include "services/factories.h"
#include "services/opener/launcher.h"

namespace sorv {

std::unique_ptr<Service> make_process_service(Launcher launcher);

// The pattern that "open" admits when the configuration says {"open": true}.
inline constexpr const char* kDefaultOpenPattern = R"(^((mailto:\w+)|(tel:\w+)|(https?://\w+)).+)";

}  // namespace sorv

namespace sorv::embedded {
// The page script (shell_links.js): a click on a link that targets "_blank"
// with an address beginning "http://", "https://", "mailto:" or "tel:" opens
// it through "plugin:shell|open".
extern const std::string_view script_shell_links;
}  // namespace sorv::embedded
