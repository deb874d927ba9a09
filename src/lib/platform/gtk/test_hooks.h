#pragma once
// Where the window's own handlers let the test executable step in: a file
// choice answered with a file the test names, and a print written into a PDF
// file instead of going through the dialog. Only the test executable links
// test_control_hooks.cpp; the shipped program links test_control_off.cpp,
// where neither hook does anything, so neither is in the program a shop runs.

#include <webkit2/webkit2.h>

#include <string>

namespace sorv::platform::gtk {

// Answers the choice with the file that SORV_TEST_FILE_CHOICE names and says
// on standard error which filter the chooser would have had (`types` being
// the types the input accepts); false when it does not answer.
bool answer_file_choice_for_test(WebKitFileChooserRequest* request, GtkFileFilter* filter,
                                 const std::string& types);

// With SORV_TEST_PRINT_PDF naming a folder, the print goes to print-1.pdf,
// print-2.pdf … there, its dialog made but never shown, and answered.
void print_for_test(WebKitPrintOperation* operation);

}  // namespace sorv::platform::gtk
