#pragma once
// The grants and scopes compiled into the program (config/grants.json and
// config/scopes.json), with the merchant service's host filled in.

#include <string>
#include <string_view>

#include "config/access.h"

namespace sorv::config {

// What stands for "{service_host}" in the scopes: the host of the merchant
// service's origin, with its port when the origin names one other than the
// scheme's default ("shop.example.com:8443"); "" for a text that is no address.
std::string service_host(std::string_view origin);

AccessTables load_access_tables();

}  // namespace sorv::config
