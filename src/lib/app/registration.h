#pragma once
// The first steps of start-up: the builder with the nine shell services in
// their fixed order, each with its settings, and the application's hooks.

#include "app/app.h"

namespace sorv {

enum class StartMode {
  Desktop,   // the window, the icon and the single-instance guard
  DevServe,  // no window; pages and bridge over HTTP; no guard
};

Builder make_shell_builder(StartMode mode);

}  // namespace sorv
