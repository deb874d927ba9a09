/*
 * Answers a page's file input with the toolkit's native file chooser, opened modal over the view's
 * top-level window. The chooser is titled for pictures when every accepted type is an image type,
 * and it is filtered by the engine's filter for the input's types. The request is kept alive with
 * its own reference until the response handler selects the chosen files or cancels. A test hook
 * may answer the request first, and then no dialog opens.
 */
#include "platform/gtk/file_chooser.h"

#include <string>
#include <vector>

#include "platform/gtk/gobject_ref.h"
#include "platform/gtk/test_hooks.h"

namespace sorv::platform::gtk {
namespace {

// The types the input accepts, as the page wrote them ("image/*", "image/png").
std::vector<std::string> accepted_types(WebKitFileChooserRequest* request) {
  std::vector<std::string> types;
  if (const gchar* const* listed = webkit_file_chooser_request_get_mime_types(request))
    for (; *listed != nullptr; ++listed) types.emplace_back(*listed);
  return types;
}

bool only_images(const std::vector<std::string>& types) {
  // An input that lists no types accepts any file, so it is never counted as images only.
  if (types.empty()) return false;
  for (const auto& type : types)
    if (type.rfind("image/", 0) != 0) return false;
  return true;
}

std::string joined(const std::vector<std::string>& types) {
  std::string text;
  // Comma-separated with no trailing separator; {"image/png", "text/plain"} gives "image/png,
  // text/plain", and an empty list gives "".
  for (const auto& type : types) text += (text.empty() ? "" : ", ") + type;
  return text;
}

// The filter the input asks for, named for the chooser's type list; none
// when the input accepts every file.
GtkFileFilter* filter_for(WebKitFileChooserRequest* request, const std::vector<std::string>& types) {
  GtkFileFilter* filter = webkit_file_chooser_request_get_mime_types_filter(request);
  if (filter != nullptr)
    gtk_file_filter_set_name(filter, only_images(types) ? "图片" : joined(types).c_str());
  return filter;
}

void on_response(GtkNativeDialog* dialog, gint response, gpointer data) {
  // Adopts the reference taken when the handler was connected, so the request is released when
  // this handler returns.
  auto request = GRef<WebKitFileChooserRequest>::adopt(static_cast<WebKitFileChooserRequest*>(data));
  if (response != GTK_RESPONSE_ACCEPT) {
    webkit_file_chooser_request_cancel(request.get());
  } else {
    GSList* chosen = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(dialog));
    std::vector<const gchar*> files;
    for (GSList* item = chosen; item != nullptr; item = item->next)
      files.push_back(static_cast<const gchar*>(item->data));
    // select_files takes a NULL-terminated array, so the closing nullptr is required.
    files.push_back(nullptr);
    webkit_file_chooser_request_select_files(request.get(), files.data());
    g_slist_free_full(chosen, g_free);
  }
  // Releases the chooser made by gtk_file_chooser_native_new; nothing else owns it.
  g_object_unref(dialog);
}

gboolean on_run_file_chooser(WebKitWebView* view, WebKitFileChooserRequest* request, gpointer) {
  const auto types = accepted_types(request);
  GtkFileFilter* filter = filter_for(request, types);
  // Once the test hook answers the request, no dialog is shown and the signal counts as handled.
  if (answer_file_choice_for_test(request, filter, joined(types))) return TRUE;
  GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(view));
  // A view that is not yet inside a window gets a dialog with no parent.
  GtkWindow* parent = GTK_IS_WINDOW(top) ? GTK_WINDOW(top) : nullptr;
  GtkFileChooserNative* chooser = gtk_file_chooser_native_new(
      only_images(types) ? "选择图片" : "选择文件", parent, GTK_FILE_CHOOSER_ACTION_OPEN, nullptr, nullptr);
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser), TRUE);
  gtk_file_chooser_set_select_multiple(GTK_FILE_CHOOSER(chooser),
                                       webkit_file_chooser_request_get_select_multiple(request));
  if (filter != nullptr) {
    gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(chooser), filter);
    gtk_file_chooser_set_filter(GTK_FILE_CHOOSER(chooser), filter);
  }
  g_signal_connect(chooser, "response", G_CALLBACK(on_response), g_object_ref(request));
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser));
  // TRUE tells the engine the request is handled here, so it opens no chooser of its own.
  return TRUE;
}

}  // namespace

void handle_file_choice(WebKitWebView* view) {
  g_signal_connect(view, "run-file-chooser", G_CALLBACK(on_run_file_chooser), nullptr);
}

}  // namespace sorv::platform::gtk
