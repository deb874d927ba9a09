#include "platform/gtk/print.h"

#include "platform/gtk/test_hooks.h"

namespace sorv::platform::gtk {
namespace {

// Returning FALSE lets the view run its own print dialog for the frame that
// asked to print, with the view's top-level window as the dialog's parent.
gboolean on_print(WebKitWebView*, WebKitPrintOperation* operation, gpointer) {
  print_for_test(operation);
  return FALSE;
}

}  // namespace

void handle_printing(WebKitWebView* view) { g_signal_connect(view, "print", G_CALLBACK(on_print), nullptr); }

}  // namespace sorv::platform::gtk
