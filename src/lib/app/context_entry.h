#pragma once
// The forwarding entry through which the context-creation thread builds the
// application context. It adds no check and no error of its own, so whatever
// ends build_context abnormally ends that thread the same way.

#include "config/context.h"

namespace sorv {

void build_context_entry(config::ShellContext& context, config::AssetTable assets);

}  // namespace sorv
