/*
 * Replaces the engine's alert, confirm and prompt dialogs with GTK message dialogs, modal over the
 * window and carrying its title. on_script_dialog builds the dialog and keeps a reference to the
 * request in a heap Open record. on_response then sets the answer, closes the request and frees
 * both the record and the dialog.
 */
#include "platform/gtk/script_dialogs.h"

namespace sorv::platform::gtk {
namespace {

// Heap-held from on_script_dialog until on_response; request owns a reference taken with
// webkit_script_dialog_ref.
struct Open {
  WebKitScriptDialog* request;
  GtkWidget* entry;  // prompt() only
};

void on_response(GtkDialog* dialog, gint response, gpointer data) {
  auto* open = static_cast<Open*>(data);
  // Any response other than OK counts as a refusal, including closing the dialog from its title
  // bar.
  const bool confirmed = response == GTK_RESPONSE_OK;
  switch (webkit_script_dialog_get_dialog_type(open->request)) {
    case WEBKIT_SCRIPT_DIALOG_CONFIRM:
      webkit_script_dialog_confirm_set_confirmed(open->request, confirmed);
      break;
    case WEBKIT_SCRIPT_DIALOG_PROMPT:
      // Left unset, prompt() answers null, as a cancelled prompt does.
      if (confirmed) webkit_script_dialog_prompt_set_text(open->request, gtk_entry_get_text(GTK_ENTRY(open->entry)));
      break;
    default:
      break;
  }
  // The request is closed before its reference is dropped, since close still needs it.
  webkit_script_dialog_close(open->request);
  webkit_script_dialog_unref(open->request);
  delete open;
  gtk_widget_destroy(GTK_WIDGET(dialog));
}

// Answered later, from the dialog's response: the page waits meanwhile, but
// the event loop goes on serving the window and the bridge.
gboolean on_script_dialog(WebKitWebView*, WebKitScriptDialog* request, gpointer data) {
  const WebKitScriptDialogType type = webkit_script_dialog_get_dialog_type(request);
  // FALSE hands the dialog back to the engine's own handling.
  if (type == WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM) return FALSE;  // the pages set none
  GtkWindow* window = GTK_WINDOW(data);
  GtkWidget* dialog = gtk_message_dialog_new(window, GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                                             GTK_MESSAGE_OTHER, GTK_BUTTONS_NONE, "%s",
                                             webkit_script_dialog_get_message(request));
  gtk_window_set_title(GTK_WINDOW(dialog), gtk_window_get_title(window));
  // An alert has only the OK button; confirm and prompt also get Cancel.
  if (type != WEBKIT_SCRIPT_DIALOG_ALERT) gtk_dialog_add_button(GTK_DIALOG(dialog), kCancelLabel, GTK_RESPONSE_CANCEL);
  gtk_dialog_add_button(GTK_DIALOG(dialog), kOkLabel, GTK_RESPONSE_OK);
  // Combined with activates_default on the entry, Enter in a prompt answers OK.
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);

  auto* open = new Open{webkit_script_dialog_ref(request), nullptr};
  if (type == WEBKIT_SCRIPT_DIALOG_PROMPT) {
    open->entry = gtk_entry_new();
    const char* initial = webkit_script_dialog_prompt_get_default_text(request);
    gtk_entry_set_text(GTK_ENTRY(open->entry), initial != nullptr ? initial : "");
    gtk_entry_set_activates_default(GTK_ENTRY(open->entry), TRUE);
    GtkWidget* area = gtk_message_dialog_get_message_area(GTK_MESSAGE_DIALOG(dialog));
    gtk_box_pack_end(GTK_BOX(area), open->entry, FALSE, FALSE, 0);
  }
  g_signal_connect(dialog, "response", G_CALLBACK(on_response), open);
  gtk_widget_show_all(dialog);
  return TRUE;
}

}  // namespace

void use_app_script_dialogs(WebKitWebView* view, GtkWindow* window) {
  g_signal_connect(view, "script-dialog", G_CALLBACK(on_script_dialog), window);
}

}  // namespace sorv::platform::gtk
