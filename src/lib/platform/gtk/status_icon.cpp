// GtkStatusIcon is deprecated in GTK 3, but it is the only notification-area
// icon that GTK 3 offers which reports left-button clicks (an AppIndicator
// opens its menu on every click and reports none), and a left click on the
// icon must show the window. So this file alone silences the deprecation
// warnings; everything else sees only the StatusIcon class.
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

#include "platform/gtk/status_icon.h"

#include "platform/gtk/pixbuf.h"

namespace sorv::platform::gtk {
namespace {

// Maps GDK's button numbers 1, 2 and 3; any other button, such as 8, is ignored.
std::optional<MouseButton> button_of(guint number) {
  switch (number) {
    case 1:
      return MouseButton::Left;
    case 2:
      return MouseButton::Middle;
    case 3:
      return MouseButton::Right;
    default:
      return std::nullopt;
  }
}

gboolean on_press(GtkStatusIcon*, GdkEventButton* event, gpointer self) {
  auto button = button_of(event->button);
  // GDK sends a plain press before each double press, so a double click delivers Click Down and
  // then DoubleClick. Triple presses are dropped, and TRUE stops any other handler.
  if (!button || event->type == GDK_3BUTTON_PRESS) return TRUE;
  static_cast<StatusIcon*>(self)->button_pressed(*button, event->type == GDK_2BUTTON_PRESS);
  return TRUE;
}

gboolean on_release(GtkStatusIcon*, GdkEventButton* event, gpointer self) {
  if (auto button = button_of(event->button)) static_cast<StatusIcon*>(self)->button_released(*button);
  return TRUE;
}

// The menu key or a tray host that asks for the menu itself.
void on_popup(GtkStatusIcon*, guint, guint, gpointer self) { static_cast<StatusIcon*>(self)->show_menu(); }

void on_embedded_changed(GObject*, GParamSpec*, gpointer self) {
  static_cast<StatusIcon*>(self)->embedding_changed();
}

}  // namespace

// The menu is built first because the signal handlers connected below can call show_menu. Every
// handler takes this as its data, and remove disconnects them by that data.
StatusIcon::StatusIcon(TraySettings settings) : settings_(std::move(settings)) {
  build_menu();
  auto picture = pixbuf_from_rgba(settings_.icon);
  // A missing or malformed icon image falls back to an icon with no picture instead of failing.
  GtkStatusIcon* icon = picture ? gtk_status_icon_new_from_pixbuf(picture.get()) : gtk_status_icon_new();
  gtk_status_icon_set_tooltip_text(icon, settings_.tooltip.c_str());
  gtk_status_icon_set_title(icon, settings_.tooltip.c_str());
  g_signal_connect(icon, "button-press-event", G_CALLBACK(on_press), this);
  g_signal_connect(icon, "button-release-event", G_CALLBACK(on_release), this);
  g_signal_connect(icon, "popup-menu", G_CALLBACK(on_popup), this);
  g_signal_connect(icon, "notify::embedded", G_CALLBACK(on_embedded_changed), this);
  gtk_status_icon_set_visible(icon, TRUE);
  // Owns the reference from gtk_status_icon_new*, which remove releases.
  icon_ = G_OBJECT(icon);
}

StatusIcon::~StatusIcon() { remove(); }

void StatusIcon::build_menu() {
  menu_ = gtk_menu_new();
  // Sinks the floating reference, so the unparented menu is owned here until remove.
  g_object_ref_sink(menu_);
  for (const auto& entry : settings_.menu) {
    if (entry.kind == MenuEntry::Kind::Separator) {
      gtk_menu_shell_append(GTK_MENU_SHELL(menu_), gtk_separator_menu_item_new());
      continue;
    }
    GtkWidget* item = gtk_menu_item_new_with_label(entry.text.c_str());
    gtk_widget_set_sensitive(item, entry.enabled);
    // Each item carries its own copy of the id, which is freed along with the item.
    g_object_set_data_full(G_OBJECT(item), "sorv-menu-id", g_strdup(entry.id.c_str()), g_free);
    // The unary plus turns the captureless lambda into a plain function pointer; being inside a
    // member function, it may read settings_.
    g_signal_connect(item, "activate", G_CALLBACK(+[](GtkMenuItem* chosen, gpointer self) {
                       auto* icon = static_cast<StatusIcon*>(self);
                       const char* id =
                           static_cast<const char*>(g_object_get_data(G_OBJECT(chosen), "sorv-menu-id"));
                       if (icon->settings_.on_menu)
                         icon->settings_.on_menu(TrayMenuEvent{id != nullptr ? id : ""});
                     }),
                     this);
    gtk_menu_shell_append(GTK_MENU_SHELL(menu_), item);
    // items_ maps ids to widgets for activate_item, and is valid only while menu_ exists.
    items_.emplace_back(entry.id, item);
  }
  gtk_widget_show_all(menu_);
}

void StatusIcon::deliver(TrayIconEvent event) {
  if (settings_.on_icon) settings_.on_icon(event);
}

void StatusIcon::button_pressed(MouseButton button, bool double_click) {
  // A double click reports DoubleClick alone and never opens the menu.
  if (double_click) return deliver({TrayEventKind::DoubleClick, button, ButtonState::Down});
  deliver({TrayEventKind::Click, button, ButtonState::Down});
  // The right button always opens the menu; the left does only when menu_on_left_click is set.
  bool opens_menu =
      button == MouseButton::Right || (button == MouseButton::Left && settings_.menu_on_left_click);
  if (opens_menu) show_menu();
}

void StatusIcon::embedding_changed() {
  if (settings_.on_embedding) settings_.on_embedding(embedded());
}

void StatusIcon::button_released(MouseButton button) {
  deliver({TrayEventKind::Click, button, ButtonState::Up});
}

bool StatusIcon::activate_item(const std::string& id) {
  for (auto& [item_id, item] : items_) {
    if (item_id != id) continue;
    // An id that is unknown or whose item is disabled returns false, and nothing runs.
    if (!gtk_widget_is_sensitive(item)) return false;
    gtk_menu_item_activate(GTK_MENU_ITEM(item));
    // Closes the menu when it is showing, as a click on the item would.
    if (menu_open()) gtk_menu_shell_deactivate(GTK_MENU_SHELL(menu_));
    return true;
  }
  return false;
}

// Opens the menu where the pointer is. Without an input event to anchor it
// (a request that arrives later, from the loop) GTK cannot place a menu "at
// the pointer", so it is anchored to the pointer's position on its screen.
void StatusIcon::show_menu() {
  // With no entries there is nothing to show, so an empty menu never pops up.
  if (menu_ == nullptr || settings_.menu.empty()) return;
  // An event exists while a GTK signal is being handled, and the menu can be placed from it.
  if (GdkEvent* current = gtk_get_current_event()) {
    gdk_event_free(current);
    return gtk_menu_popup_at_pointer(GTK_MENU(menu_), nullptr);
  }
  GdkDisplay* display = gdk_display_get_default();
  GdkSeat* seat = display != nullptr ? gdk_display_get_default_seat(display) : nullptr;
  GdkDevice* pointer = seat != nullptr ? gdk_seat_get_pointer(seat) : nullptr;
  if (pointer == nullptr) return;
  GdkScreen* screen = nullptr;
  GdkRectangle at{0, 0, 1, 1};
  // The 1x1 rectangle at the pointer's position is the anchor, in the root window's coordinates.
  gdk_device_get_position(pointer, &screen, &at.x, &at.y);
  GdkWindow* root = gdk_screen_get_root_window(screen != nullptr ? screen : gdk_screen_get_default());
  gtk_menu_popup_at_rect(GTK_MENU(menu_), root, &at, GDK_GRAVITY_NORTH_WEST, GDK_GRAVITY_NORTH_WEST, nullptr);
}

bool StatusIcon::menu_open() const { return menu_ != nullptr && gtk_widget_get_visible(menu_); }

bool StatusIcon::embedded() const {
  return icon_ != nullptr && gtk_status_icon_is_embedded(GTK_STATUS_ICON(icon_));
}

std::vector<std::string> StatusIcon::menu_ids() const {
  std::vector<std::string> ids;
  // Separators are listed as "-", so each index matches settings_.menu.
  for (const auto& entry : settings_.menu)
    ids.push_back(entry.kind == MenuEntry::Kind::Separator ? "-" : entry.id);
  return ids;
}

void StatusIcon::remove() {
  if (icon_ != nullptr) {
    // Disconnecting first keeps the handlers, notify::embedded among them, from running with this
    // while the icon is hidden and released.
    g_signal_handlers_disconnect_by_data(icon_, this);
    gtk_status_icon_set_visible(GTK_STATUS_ICON(icon_), FALSE);
    g_object_unref(icon_);
    icon_ = nullptr;
  }
  if (menu_ != nullptr) {
    // Destroying the menu frees its items; the unref then drops the sunk reference from
    // build_menu.
    gtk_widget_destroy(menu_);
    g_object_unref(menu_);
    menu_ = nullptr;
    items_.clear();
  }
}

}  // namespace sorv::platform::gtk
