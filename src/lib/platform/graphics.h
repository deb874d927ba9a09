#pragma once
// Whether this computer draws with a graphics processor. Without one, OpenGL
// falls back to a software rasteriser, and the browser view's accelerated
// compositing (which the sign-in page's blurred layers call for) becomes the
// slowest and largest way to draw a page: on such a machine the sign-in page
// reached the screen up to seconds later, and the engine's processes took a
// hundred megabytes and more, than with the page drawn directly on the
// processor, which looks the same (bench/window_paint.mjs). Where a graphics
// processor serves OpenGL the view keeps compositing.

#include <optional>
#include <string>
#include <vector>

namespace sorv::platform {

struct GraphicsFacts {
  // Entries of /dev/dri that this user may open ("renderD128", "card0").
  std::vector<std::string> usable_dri_nodes;
  // The proprietary NVIDIA driver's device, which may come without them.
  bool usable_nvidia_device = false;
  // What the user told OpenGL: LIBGL_ALWAYS_SOFTWARE and GALLIUM_DRIVER.
  std::optional<std::string> always_software;
  std::optional<std::string> gallium_driver;
};

GraphicsFacts graphics_facts();

// True when OpenGL will draw in software here: no graphics processor's
// render node to draw with, or software asked for.
bool draws_in_software(const GraphicsFacts& facts);

}  // namespace sorv::platform
