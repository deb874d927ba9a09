// Whether OpenGL would draw in software on a computer with these devices and
// settings, which decides whether the browser view composites its layers.
#include "platform/graphics.h"

#include <gtest/gtest.h>

namespace sorv::platform {
namespace {

// Reading the cases, a render node ("renderD…") means hardware drawing, a display node like
// "card0" alone does not, and the second field counts as hardware even when there are no nodes.
// LIBGL_ALWAYS_SOFTWARE forces software for "1", "true" or "Yes" but not for "0", "false" or
// empty. GALLIUM_DRIVER set to llvmpipe or softpipe forces software even when the second field is
// true, while radeonsi does not.
TEST(Graphics, SoftwareWithoutARenderNodeOrWhenAskedFor) {
  struct Case {
    const char* what;
    GraphicsFacts facts;
    bool software;
  };
  const Case cases[] = {
      {"no devices at all (a virtual display, a headless server)", {}, true},
      {"a graphics processor's render node", {{"card0", "renderD128"}, false, {}, {}}, false},
      {"a display node only (no render node: nothing to draw with)", {{"card0"}, false, {}, {}}, true},
      {"the proprietary NVIDIA device", {{}, true, {}, {}}, false},
      {"LIBGL_ALWAYS_SOFTWARE=1 with a render node", {{"renderD128"}, false, "1", {}}, true},
      {"LIBGL_ALWAYS_SOFTWARE=true", {{"renderD128"}, false, "true", {}}, true},
      {"LIBGL_ALWAYS_SOFTWARE=Yes", {{"renderD128"}, false, "Yes", {}}, true},
      {"LIBGL_ALWAYS_SOFTWARE=0", {{"renderD128"}, false, "0", {}}, false},
      {"LIBGL_ALWAYS_SOFTWARE=false", {{"renderD128"}, false, "false", {}}, false},
      {"LIBGL_ALWAYS_SOFTWARE empty", {{"renderD128"}, false, "", {}}, false},
      {"GALLIUM_DRIVER=llvmpipe", {{"renderD128"}, true, {}, "llvmpipe"}, true},
      {"GALLIUM_DRIVER=softpipe", {{"renderD128"}, false, {}, "softpipe"}, true},
      {"GALLIUM_DRIVER=radeonsi", {{"renderD128"}, false, {}, "radeonsi"}, false},
  };
  // Each case carries its description, so a failure names the case that broke.
  for (const auto& c : cases) EXPECT_EQ(draws_in_software(c.facts), c.software) << c.what;
}

}  // namespace
}  // namespace sorv::platform
