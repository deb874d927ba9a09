#pragma once
// The grants and scopes compiled into the program (config/grants.json and
// config/scopes.json), with the merchant service's host filled in.

#include "config/access.h"

namespace sorv::config {

AccessTables load_access_tables();

}  // namespace sorv::config
