#include "platform/gtk/print.h"

#include <gtk/gtkunixprint.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/faults.h"
#include "platform/gtk/gobject_ref.h"

namespace sorv::platform::gtk {
namespace {

// The printer that GTK's file back end offers; its output goes to the file
// that the settings' output address names. The toolkit names it in the
// program's language.
constexpr char kFilePrinter[] = "Print to File";

std::string file_printer() { return g_dgettext("gtk30", kFilePrinter); }
constexpr guint kAnswerPollMs = 20;
constexpr guint kAnswerTimeoutMs = 15000;

std::string test_pdf_folder() {
  const char* folder = faults::test_build() ? std::getenv("SORV_TEST_PRINT_PDF") : nullptr;
  return folder != nullptr ? folder : "";
}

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

void print_to_test_pdf(WebKitPrintOperation* operation, const std::string& folder) {
  static unsigned printed = 0;
  std::string path = folder + "/print-" + std::to_string(++printed) + ".pdf";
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

// Returning FALSE lets the view run its own print dialog for the frame that
// asked to print, with the view's top-level window as the dialog's parent.
gboolean on_print(WebKitWebView*, WebKitPrintOperation* operation, gpointer) {
  if (std::string folder = test_pdf_folder(); !folder.empty()) print_to_test_pdf(operation, folder);
  return FALSE;
}

}  // namespace

void handle_printing(WebKitWebView* view) { g_signal_connect(view, "print", G_CALLBACK(on_print), nullptr); }

}  // namespace sorv::platform::gtk
