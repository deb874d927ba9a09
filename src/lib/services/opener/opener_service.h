#pragma once
// The opener service with the launcher it starts programs through; tests give
// one that records instead of starting anything.

#include <memory>
#include <string_view>

#include "services/factories.h"
#include "services/opener/launcher.h"

namespace sorv {

std::unique_ptr<Service> make_opener_service(OpenerSettings settings, Launcher launcher);

}  // namespace sorv

namespace sorv::embedded {
// The page script of link-click handling (opener_links.js): a main-button
// click without Meta or Alt on a link that targets "_blank" (or any link with
// Ctrl or Shift held), with an http, https, mailto or tel address, not
// cancelled by an earlier handler, opens the address through
// "plugin:opener|open_url".
extern const std::string_view script_opener_links;
}  // namespace sorv::embedded
