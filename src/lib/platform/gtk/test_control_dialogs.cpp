/*
 * Lists the application's visible dialogs and presses their buttons by label. Each dialog's full
 * widget tree is gathered by `collect`, and `buttons_of` filters that tree to the visible buttons
 * that have a label. `open_dialogs` reports, for each dialog, its title, its primary text if it is
 * a message dialog, those button labels, the text of its first entry and its X11 window id.
 * `press_dialog_button` searches the same dialogs in the same order and clicks the first button
 * whose label matches.
 */
#include "platform/gtk/test_control_dialogs.h"

#include <gtk/gtk.h>

#include <vector>

#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif

namespace sorv::platform::gtk {
namespace {

// Every widget inside `widget`, the dialog's own internal children included.
void collect(GtkWidget* widget, std::vector<GtkWidget*>& into) {
  // The widget is added before its children, so a parent always comes before its descendants and
  // the dialog itself is first.
  into.push_back(widget);
  if (!GTK_IS_CONTAINER(widget)) return;
  gtk_container_forall(
      GTK_CONTAINER(widget),
      [](GtkWidget* child, gpointer list) { collect(child, *static_cast<std::vector<GtkWidget*>*>(list)); },
      &into);
}

std::vector<GtkDialog*> visible_dialogs() {
  std::vector<GtkDialog*> dialogs;
  // Only the list is freed afterwards; the windows in it are not owned by it. Hidden dialogs are
  // skipped.
  GList* toplevels = gtk_window_list_toplevels();
  for (GList* item = toplevels; item != nullptr; item = item->next)
    if (GTK_IS_DIALOG(item->data) && gtk_widget_get_visible(GTK_WIDGET(item->data)))
      dialogs.push_back(GTK_DIALOG(item->data));
  g_list_free(toplevels);
  return dialogs;
}

std::vector<GtkButton*> buttons_of(GtkDialog* dialog) {
  std::vector<GtkWidget*> widgets;
  collect(GTK_WIDGET(dialog), widgets);
  std::vector<GtkButton*> buttons;
  for (GtkWidget* w : widgets)
    if (GTK_IS_BUTTON(w) && gtk_widget_get_visible(w) && gtk_button_get_label(GTK_BUTTON(w)) != nullptr)
      buttons.push_back(GTK_BUTTON(w));
  return buttons;
}

}  // namespace

nlohmann::json open_dialogs() {
  nlohmann::json found = nlohmann::json::array();
  for (GtkDialog* dialog : visible_dialogs()) {
    const char* title = gtk_window_get_title(GTK_WINDOW(dialog));
    nlohmann::json entry = nullptr;
    std::string text;
    std::vector<GtkWidget*> widgets;
    collect(GTK_WIDGET(dialog), widgets);
    for (GtkWidget* w : widgets)
      if (GTK_IS_ENTRY(w) && entry.is_null()) entry = gtk_entry_get_text(GTK_ENTRY(w));
    if (GTK_IS_MESSAGE_DIALOG(dialog)) {
      gchar* primary = nullptr;
      g_object_get(dialog, "text", &primary, nullptr);
      text = primary != nullptr ? primary : "";
      g_free(primary);
    }
    nlohmann::json buttons = nlohmann::json::array();
    for (GtkButton* button : buttons_of(dialog)) buttons.push_back(gtk_button_get_label(button));
    // Stays 0 when the display is not X11 or the dialog has no window yet.
    unsigned long xid = 0;
#ifdef GDK_WINDOWING_X11
    GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(dialog));
    if (surface != nullptr && GDK_IS_X11_WINDOW(surface)) xid = gdk_x11_window_get_xid(surface);
#endif
    found.push_back({{"xid", xid},
                     {"title", title != nullptr ? title : ""},
                     {"text", text},
                     {"buttons", buttons},
                     {"entry", entry}});
  }
  return found;
}

bool press_dialog_button(const std::string& label) {
  for (GtkDialog* dialog : visible_dialogs()) {
    for (GtkButton* button : buttons_of(dialog)) {
      // The first match wins, searching dialogs in toplevel-list order and then buttons in tree
      // order.
      if (label != gtk_button_get_label(button)) continue;
      gtk_button_clicked(button);
      return true;
    }
  }
  return false;
}

}  // namespace sorv::platform::gtk
