#pragma once
// A top-level window as the shell's services and hooks see it. The GTK layer
// implements it; tests implement it with plain fields. No toolkit headers here.

#include <cstdint>
#include <functional>
#include <string>

#include "core/result.h"

namespace sorv::platform {

struct Position {
  std::int32_t x = 0;
  std::int32_t y = 0;
};

struct Size {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

struct MonitorRect {
  std::int32_t x = 0, y = 0;
  std::uint32_t width = 0, height = 0;
  bool contains(std::int32_t px, std::int32_t py) const {
    return px >= x && py >= y && px < x + static_cast<std::int64_t>(width) &&
           py < y + static_cast<std::int64_t>(height);
  }
};

class Window {
 public:
  virtual ~Window() = default;

  virtual std::string label() const = 0;

  // Requests that may fail; each reports its own result.
  virtual Result<void> show() = 0;
  virtual Result<void> unminimize() = 0;
  virtual Result<void> set_focus() = 0;
  virtual Result<void> hide() = 0;

  virtual bool is_visible() const = 0;
  virtual bool is_minimized() const = 0;
  virtual bool is_maximized() const = 0;
  virtual bool is_fullscreen() const = 0;
  virtual bool is_decorated() const = 0;

  // Physical pixels: outer frame position, inner (content) size.
  virtual Position outer_position() const = 0;
  virtual Size inner_size() const = 0;

  virtual void set_outer_position(Position) = 0;
  virtual void set_inner_size(Size) = 0;
  virtual void set_maximized(bool) = 0;
  virtual void set_fullscreen(bool) = 0;
  virtual void set_decorated(bool) = 0;
};

enum class WindowEventKind { CloseRequested, Moved, Resized, Focused, Destroyed };

class WindowEvent {
 public:
  WindowEventKind kind;
  Position position;  // Moved
  Size size;          // Resized

  explicit WindowEvent(WindowEventKind k) : kind(k) {}
  // Only meaningful for CloseRequested: the window stays open.
  void prevent_close() { close_prevented_ = true; }
  bool close_prevented() const { return close_prevented_; }

 private:
  bool close_prevented_ = false;
};

}  // namespace sorv::platform
