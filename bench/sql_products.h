#pragma once
// The cached products table of the front end and its write-back statement,
// shared by the SQL benchmarks so that they measure the same work.

#include <nlohmann/json.hpp>
#include <string>

namespace sorv::bench {

inline constexpr const char* kCreateProducts =
    "CREATE TABLE IF NOT EXISTS products (id TEXT PRIMARY KEY, shop_id TEXT, name TEXT NOT NULL, spec TEXT, "
    "unit TEXT, cost_price REAL, sell_price REAL, stock REAL DEFAULT 0, stock_alert REAL DEFAULT 0, category "
    "TEXT, "
    "brand TEXT, barcode TEXT, image_url TEXT, description TEXT, is_active INTEGER DEFAULT 1, created_at "
    "TEXT, "
    "updated_at TEXT, pending_sync INTEGER DEFAULT 0)";

inline constexpr const char* kUpsertProduct =
    "INSERT OR REPLACE INTO products "
    "(id,shop_id,name,spec,unit,cost_price,sell_price,stock,stock_alert,category,brand,barcode,image_url,"
    "description,is_active,created_at,updated_at,pending_sync) "
    "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)";

// The bound values of the n-th product of a pull, as the front end sends them.
inline nlohmann::json product_values(int n) {
  const std::string id = "prod-" + std::to_string(n);
  return nlohmann::json::array({id, "shop-1", "复合肥 " + std::to_string(n), "50kg", "袋", 80.5, 99.0,
                                n % 300, 10, "FERTILIZER", "丰收", "69" + std::to_string(1000000 + n),
                                "products/" + id + ".jpg", "氮磷钾 15-15-15", 1, "2024-03-01T08:00:00.000Z",
                                "2024-03-02T09:30:00.000Z", 0});
}

}  // namespace sorv::bench
