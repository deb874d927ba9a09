/*
 * Forwards to config::build_context, the context-creation thread's single entry point.
 */
#include "app/context_entry.h"

namespace sorv {

void build_context_entry(config::ShellContext& context, config::AssetTable assets) {
  config::build_context(context, std::move(assets));
}

}  // namespace sorv
