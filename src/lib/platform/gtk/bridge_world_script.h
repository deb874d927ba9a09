#pragma once
// The bridge's own script world in the window: its name, the message
// handler's name, and the script that runs there (bridge_world.js, embedded
// at build time; see bridge_messages.h).

#include <string_view>

namespace sorv::embedded {
extern const std::string_view script_bridge_world;
}

namespace sorv::platform::gtk {

inline constexpr char kBridgeWorld[] = "sorv-bridge";
inline constexpr char kBridgeHandler[] = "sorvBridge";

// NUL-terminated, as the toolkit wants it.
inline const char* bridge_world_script() { return embedded::script_bridge_world.data(); }

}  // namespace sorv::platform::gtk
