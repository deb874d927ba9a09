/*
 * Holds a window's whole state in plain fields, copied from the window settings at construction;
 * show, hide and unminimize only flip those flags and always succeed, and the minimized flag
 * starts false.
 */
#include "platform/headless/headless_window.h"

namespace sorv::platform {

HeadlessWindow::HeadlessWindow(const config::WindowSettings& settings)
    : label_(settings.label),
      visible_(settings.visible),
      maximized_(settings.maximized),
      fullscreen_(settings.fullscreen),
      decorated_(settings.decorations),
      size_{static_cast<std::uint32_t>(settings.width), static_cast<std::uint32_t>(settings.height)} {}

Result<void> HeadlessWindow::show() {
  visible_ = true;
  return ok();
}

Result<void> HeadlessWindow::unminimize() {
  minimized_ = false;
  return ok();
}

Result<void> HeadlessWindow::hide() {
  visible_ = false;
  return ok();
}

}  // namespace sorv::platform
