#include "app/service.h"

#include "bridge/scope.h"

namespace sorv {

config::ScopeGrant CommandCall::scope() const {
  return bridge::collect_scope(context.access, service, grants);
}

}  // namespace sorv
