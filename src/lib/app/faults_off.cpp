/*
 * The shipped build: every fault point answers no.
 */
#include "app/faults.h"

namespace sorv::faults {

bool requested(std::string_view) { return false; }

}  // namespace sorv::faults
