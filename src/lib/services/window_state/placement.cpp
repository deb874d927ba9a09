/*
 * Moves placement state between a WindowRecord and a live window. restore applies a record when a
 * window opens, track copies move and resize events into the record, refresh reads the window's
 * whole state into it, and snapshot builds a new record from a window. Aspects flags gate every
 * field these functions read or write, and operator& narrows the configured aspects to those a
 * command asks for.
 */
#include "services/window_state/placement.h"

#include <cstdint>

namespace sorv::window_state {

Aspects Aspects::from(const WindowStateSettings& s) {
  return Aspects{s.remember_size,    s.remember_position,    s.remember_maximized,
                 s.remember_visible, s.remember_decorations, s.remember_fullscreen};
}

// Flags 3, for example, select size and position only; bits above 32 are ignored.
Aspects Aspects::from_bits(unsigned bits) {
  return Aspects{(bits & 1u) != 0, (bits & 2u) != 0,  (bits & 4u) != 0,
                 (bits & 8u) != 0, (bits & 16u) != 0, (bits & 32u) != 0};
}

Aspects Aspects::operator&(const Aspects& o) const {
  return Aspects{size && o.size,       position && o.position,       maximized && o.maximized,
                 visible && o.visible, decorations && o.decorations, fullscreen && o.fullscreen};
}

bool any_corner_on_a_monitor(const WindowRecord& r, const std::vector<platform::MonitorRect>& monitors) {
  // Widening to 64 bits keeps x + width from overflowing: x 2147483000 with width 2000 would not
  // fit in 32 bits.
  const std::int64_t right = static_cast<std::int64_t>(r.x) + r.width;
  const std::int64_t bottom = static_cast<std::int64_t>(r.y) + r.height;
  const std::int64_t corners[4][2] = {{r.x, r.y}, {right, r.y}, {r.x, bottom}, {right, bottom}};
  for (const auto& monitor : monitors) {
    for (const auto& corner : corners) {
      const std::int64_t left = monitor.x, top = monitor.y;
      // Monitor rectangles are half-open, so a corner at x 1920 is not on a monitor spanning x 0
      // to 1920 with width 1920.
      if (corner[0] >= left && corner[1] >= top && corner[0] < left + monitor.width &&
          corner[1] < top + monitor.height)
        return true;
    }
  }
  return false;
}

void restore(platform::Window& window, std::optional<WindowRecord>& record,
             const std::vector<platform::MonitorRect>& monitors, const Aspects& aspects) {
  // With nothing saved, the window's current placement becomes its record and the window is shown
  // and focused.
  if (!record || record->is_default()) {
    record = snapshot(window);
    (void)window.show();
    (void)window.set_focus();
    return;
  }
  const WindowRecord& r = *record;
  if (aspects.decorations) window.set_decorated(r.decorated);
  // A window saved on a monitor that is no longer connected is left where the
  // system puts it, so it cannot open out of sight.
  if (aspects.position && any_corner_on_a_monitor(r, monitors))
    window.set_outer_position(r.maximized ? platform::Position{r.prev_x, r.prev_y}
                                          : platform::Position{r.x, r.y});
  if (aspects.size) window.set_inner_size({r.width, r.height});
  // Maximising is only ever switched on here, never off.
  if (aspects.maximized && r.maximized) window.set_maximized(true);
  if (aspects.fullscreen) window.set_fullscreen(r.fullscreen);
  // A record saved hidden, or visibility not remembered, leaves the window unshown at this point.
  if (aspects.visible && r.visible) {
    (void)window.show();
    (void)window.set_focus();
  }
}

void track(WindowRecord& record, const platform::Window& window, const platform::WindowEvent& event,
           const Aspects& aspects) {
  switch (event.kind) {
    case platform::WindowEventKind::Moved:
      // Moves while minimised are ignored; otherwise the old position shifts into prev_x/prev_y
      // before the new one is stored.
      if (aspects.position && !window.is_minimized()) {
        record.prev_x = record.x;
        record.prev_y = record.y;
        record.x = event.position.x;
        record.y = event.position.y;
      }
      break;
    case platform::WindowEventKind::Resized:
      // Sizes reported while minimised or maximised are ignored, so width and height stay the size
      // the window returns to.
      if (aspects.size && !window.is_minimized() && !window.is_maximized()) {
        record.width = event.size.width;
        record.height = event.size.height;
      }
      break;
    case platform::WindowEventKind::CloseRequested:
      // A close request takes the window's full state into the record once more.
      refresh(record, window, aspects);
      break;
    default:
      break;
  }
}

void refresh(WindowRecord& record, const platform::Window& window, const Aspects& aspects) {
  const bool maximized = window.is_maximized();
  if (aspects.maximized) record.maximized = maximized;
  if (aspects.fullscreen) record.fullscreen = window.is_fullscreen();
  if (aspects.decorations) record.decorated = window.is_decorated();
  if (aspects.visible) record.visible = window.is_visible();
  // The state flags above are taken even for a maximised or minimised window; only position and
  // size are skipped.
  if (maximized || window.is_minimized()) return;
  if (aspects.position) {
    const auto position = window.outer_position();
    record.x = position.x;
    record.y = position.y;
  }
  if (aspects.size) {
    const auto size = window.inner_size();
    // A zero width or height, as some systems report, leaves the stored size as it was.
    if (size.width > 0 && size.height > 0) {
      record.width = size.width;
      record.height = size.height;
    }
  }
}

WindowRecord snapshot(const platform::Window& window) {
  const auto position = window.outer_position();
  const auto size = window.inner_size();
  // prev_x/prev_y start equal to the current position, as no move has been seen yet.
  return WindowRecord{size.width,
                      size.height,
                      position.x,
                      position.y,
                      position.x,
                      position.y,
                      window.is_maximized(),
                      window.is_visible(),
                      window.is_decorated(),
                      window.is_fullscreen()};
}

}  // namespace sorv::window_state
