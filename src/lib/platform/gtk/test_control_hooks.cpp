// The test executable's side of the window's test hooks (test_hooks.h).
#include <gtk/gtkunixprint.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/gtk/gobject_ref.h"
#include "platform/gtk/test_hooks.h"

namespace sorv::platform::gtk {
namespace {

// The printer that GTK's file back end offers; its output goes to the file
// that the settings' output address names. The toolkit names it in the
// program's language.
constexpr char kFilePrinter[] = "Print to File";

std::string file_printer() { return g_dgettext("gtk30", kFilePrinter); }
constexpr guint kAnswerPollMs = 20;
constexpr guint kAnswerTimeoutMs = 15000;

struct PendingAnswer {
  GRef<GtkDialog> dialog;
  gint64 deadline;
};

gulong dialog_hook = 0;

// The dialog lists its printers as the back ends report them; the file
// printer must be the chosen one before the dialog is answered.
gboolean answer_when_ready(gpointer data) {
  auto* pending = static_cast<PendingAnswer*>(data);
  GtkDialog* dialog = pending->dialog.get();
  GtkPrinter* printer = gtk_print_unix_dialog_get_selected_printer(GTK_PRINT_UNIX_DIALOG(dialog));
  if (printer != nullptr && gtk_printer_get_name(printer) == file_printer()) {
    gtk_dialog_response(dialog, GTK_RESPONSE_OK);
    return G_SOURCE_REMOVE;
  }
  if (g_get_monotonic_time() < pending->deadline) return G_SOURCE_CONTINUE;
  std::fprintf(stderr, "print: the file printer never appeared; the print is cancelled\n");
  gtk_dialog_response(dialog, GTK_RESPONSE_CANCEL);
  return G_SOURCE_REMOVE;
}

// The toolkit prints a frame only through its dialog, so the test executable
// lets the dialog be made, keeps it from showing and answers it itself.
gboolean on_dialog_shown(GSignalInvocationHint*, guint, const GValue* params, gpointer) {
  GObject* shown = static_cast<GObject*>(g_value_get_object(&params[0]));
  if (!GTK_IS_PRINT_UNIX_DIALOG(shown)) return TRUE;  // keep waiting for it
  GtkWindow* parent = gtk_window_get_transient_for(GTK_WINDOW(shown));
  std::fprintf(stderr, "print: dialog for \"%s\" answered with the file printer\n",
               parent != nullptr ? gtk_window_get_title(parent) : "(no window)");
  gtk_widget_hide(GTK_WIDGET(shown));
  auto* pending = new PendingAnswer{GRef<GtkDialog>::share(GTK_DIALOG(shown)),
                                    g_get_monotonic_time() + gint64{kAnswerTimeoutMs} * 1000};
  g_timeout_add_full(G_PRIORITY_DEFAULT, kAnswerPollMs, answer_when_ready, pending,
                     [](gpointer p) { delete static_cast<PendingAnswer*>(p); });
  dialog_hook = 0;
  return FALSE;  // one dialog per print
}

}  // namespace

bool answer_file_choice_for_test(WebKitFileChooserRequest* request, GtkFileFilter* filter,
                                 const std::string& types) {
  const char* path = std::getenv("SORV_TEST_FILE_CHOICE");
  if (path == nullptr || *path == '\0') return false;
  std::string shown = "no filter";
  if (filter != nullptr) {
    const char* name = gtk_file_filter_get_name(filter);
    shown = "filter \"" + std::string(name != nullptr ? name : "") + "\" for " + types;
  }
  std::fprintf(stderr, "file chooser: %s, answered with %s\n", shown.c_str(), path);
  const gchar* files[] = {path, nullptr};
  webkit_file_chooser_request_select_files(request, files);
  return true;
}

void print_for_test(WebKitPrintOperation* operation) {
  const char* folder = std::getenv("SORV_TEST_PRINT_PDF");
  if (folder == nullptr || *folder == '\0') return;
  static unsigned printed = 0;
  std::string path = std::string(folder) + "/print-" + std::to_string(++printed) + ".pdf";
  char* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
  auto settings = GRef<GtkPrintSettings>::adopt(gtk_print_settings_new());
  gtk_print_settings_set_printer(settings.get(), file_printer().c_str());
  gtk_print_settings_set(settings.get(), GTK_PRINT_SETTINGS_OUTPUT_URI, uri != nullptr ? uri : path.c_str());
  gtk_print_settings_set(settings.get(), GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
  g_free(uri);
  webkit_print_operation_set_print_settings(operation, settings.get());
  // The page's process waits while a print runs, so one hook serves.
  if (dialog_hook == 0)
    dialog_hook = g_signal_add_emission_hook(g_signal_lookup("show", GTK_TYPE_WIDGET), 0, on_dialog_shown,
                                             nullptr, nullptr);
}

}  // namespace sorv::platform::gtk
