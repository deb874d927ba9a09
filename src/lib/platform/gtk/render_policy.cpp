/*
 * Probes the graphics once per process, through the static, and forces acceleration off only when
 * drawing would be done in software.
 */
#include "platform/gtk/render_policy.h"

#include "platform/graphics.h"

namespace sorv::platform::gtk {

void choose_acceleration(WebKitSettings* settings) {
  static const bool software = draws_in_software(graphics_facts());
  if (software) webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
}

}  // namespace sorv::platform::gtk
