#pragma once
// Applying a remembered placement to a window, and keeping the record up to
// date from the window's events and state.

#include <vector>

#include "platform/window.h"
#include "services/factories.h"
#include "services/window_state/window_record.h"

namespace sorv::window_state {

// Which aspects of a window are remembered.
struct Aspects {
  bool size = true, position = true, maximized = true, visible = true, decorations = true, fullscreen = true;

  static Aspects from(const WindowStateSettings& settings);
  // The bit mask of the bridge commands: size 1, position 2, maximized 4,
  // visible 8, decorations 16, full screen 32.
  static Aspects from_bits(unsigned bits);
  Aspects operator&(const Aspects& other) const;
};

bool any_corner_on_a_monitor(const WindowRecord& record, const std::vector<platform::MonitorRect>& monitors);

// Puts a freshly created window, not yet shown, where the record says. A
// record equal to the default, or none, counts as nothing saved: the window's
// own placement then becomes its record. The window is shown and focused
// unless the record says it was hidden; a window configured visible is shown
// by the application afterwards either way, so a hidden record never hides it.
void restore(platform::Window& window, std::optional<WindowRecord>& record,
             const std::vector<platform::MonitorRect>& monitors, const Aspects& aspects);

// Moves and resizes as the window reports them.
void track(WindowRecord& record, const platform::Window& window, const platform::WindowEvent& event,
           const Aspects& aspects);

// Takes the window's current state into the record. Position and size are
// taken only from a window that is neither maximised nor minimised, so that
// they stay the ones it returns to, and the size only when it has an area.
void refresh(WindowRecord& record, const platform::Window& window, const Aspects& aspects);

// The window's placement as a record of its own.
WindowRecord snapshot(const platform::Window& window);

}  // namespace sorv::window_state
