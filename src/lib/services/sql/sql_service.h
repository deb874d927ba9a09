#pragma once
// The SQL service "sql": SQLite database files in the roaming data folder,
// one pool of connections per loaded database name.

#include <memory>

#include "app/service.h"
#include "services/sql/pool.h"

namespace sorv {

// Tests shrink the pool and its wait; the shell uses the defaults.
std::unique_ptr<Service> make_sql_service(sql::PoolSettings settings);

}  // namespace sorv
