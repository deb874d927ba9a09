#pragma once
// A window that exists only as its fields: development mode has no display,
// but the application and its services still find a "main" window whose
// placement they can read and set.

#include <string>

#include "config/context.h"
#include "platform/window.h"

namespace sorv::platform {

class HeadlessWindow final : public Window {
 public:
  explicit HeadlessWindow(const config::WindowSettings& settings);

  std::string label() const override { return label_; }

  Result<void> show() override;
  Result<void> unminimize() override;
  Result<void> set_focus() override { return ok(); }
  Result<void> hide() override;

  bool is_visible() const override { return visible_; }
  bool is_minimized() const override { return minimized_; }
  bool is_maximized() const override { return maximized_; }
  bool is_fullscreen() const override { return fullscreen_; }
  bool is_decorated() const override { return decorated_; }

  Position outer_position() const override { return position_; }
  Size inner_size() const override { return size_; }

  void set_outer_position(Position p) override { position_ = p; }
  void set_inner_size(Size s) override { size_ = s; }
  void set_maximized(bool on) override { maximized_ = on; }
  void set_fullscreen(bool on) override { fullscreen_ = on; }
  void set_decorated(bool on) override { decorated_ = on; }

 private:
  std::string label_;
  bool visible_, minimized_ = false, maximized_, fullscreen_, decorated_;
  Position position_;
  Size size_;
};

}  // namespace sorv::platform
