#pragma once
// The browser view's hardware-acceleration policy for this computer (see
// platform/graphics.h): compositing off where OpenGL would draw in software,
// the engine's own choice elsewhere.

#include <webkit2/webkit2.h>

namespace sorv::platform::gtk {

void choose_acceleration(WebKitSettings* settings);

}  // namespace sorv::platform::gtk
