/*
 * graphics_facts reads the render devices this user may open and two OpenGL environment variables.
 * draws_in_software judges from those facts alone, without touching the system, whether OpenGL
 * will draw in software.
 */
#include "platform/graphics.h"

#include <dirent.h>
#include <unistd.h>

#include <cstdlib>

#include "core/text.h"

namespace sorv::platform {
namespace {

std::optional<std::string> env(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

// A device node counts only when this user may both read and write it.
bool usable(const std::string& path) { return ::access(path.c_str(), R_OK | W_OK) == 0; }

bool is_software_rasteriser(const std::string& driver) {
  return driver == "llvmpipe" || driver == "softpipe" || driver == "swrast" || driver == "lavapipe";
}

// Mesa's reading of a yes-or-no variable.
bool asks_yes(std::string_view setting) {
  const std::string value = text::ascii_lower(setting);
  // The comparison ignores case; any other value, such as "0", "no" or an empty one, counts as no.
  return value == "1" || value == "y" || value == "yes" || value == "t" || value == "true";
}

}  // namespace

GraphicsFacts graphics_facts() {
  GraphicsFacts facts;
  if (DIR* dri = ::opendir("/dev/dri")) {
    while (dirent* entry = ::readdir(dri)) {
      const std::string name = entry->d_name;
      if (name != "." && name != ".." && usable("/dev/dri/" + name)) facts.usable_dri_nodes.push_back(name);
    }
    ::closedir(dri);
  }
  facts.usable_nvidia_device = usable("/dev/nvidiactl") && usable("/dev/nvidia0");
  facts.always_software = env("LIBGL_ALWAYS_SOFTWARE");
  facts.gallium_driver = env("GALLIUM_DRIVER");
  return facts;
}

bool draws_in_software(const GraphicsFacts& facts) {
  // Order matters: an explicit software request wins even over a usable device, then NVIDIA's
  // device, then any renderD node. With only "card0" usable, the answer is software.
  if (facts.always_software && asks_yes(*facts.always_software)) return true;
  if (facts.gallium_driver && is_software_rasteriser(*facts.gallium_driver)) return true;
  if (facts.usable_nvidia_device) return false;
  for (const auto& node : facts.usable_dri_nodes)
    if (node.rfind("renderD", 0) == 0) return false;
  return true;
}

}  // namespace sorv::platform
