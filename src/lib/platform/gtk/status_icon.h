#pragma once
// The notification-area icon and its menu.

#include <gtk/gtk.h>

#include <string>
#include <vector>

#include "platform/platform.h"

namespace sorv::platform::gtk {

class StatusIcon {
 public:
  explicit StatusIcon(TraySettings settings);
  ~StatusIcon();
  StatusIcon(const StatusIcon&) = delete;
  StatusIcon& operator=(const StatusIcon&) = delete;

  // The toolkit's events and the test control both come in through these, so
  // both take the same road to the handlers.
  void button_pressed(MouseButton button, bool double_click);
  void button_released(MouseButton button);
  // Activates the menu item with `id` as a choice in the open menu would.
  bool activate_item(const std::string& id);
  void show_menu();
  // A notification area took the icon in or let it go.
  void embedding_changed();

  bool menu_open() const;
  std::string tooltip() const { return settings_.tooltip; }
  bool embedded() const;
  // The ids of the menu's items in order, "-" for a separator.
  std::vector<std::string> menu_ids() const;
  void remove();

 private:
  void build_menu();
  void deliver(TrayIconEvent event);

  TraySettings settings_;
  GObject* icon_ = nullptr;  // the deprecated GtkStatusIcon, kept behind this class
  GtkWidget* menu_ = nullptr;
  std::vector<std::pair<std::string, GtkWidget*>> items_;
};

}  // namespace sorv::platform::gtk
