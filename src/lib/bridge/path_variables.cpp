// Kept apart from the checks so that code using only the checks (with folders
// of its own) does not pull in the user's folder lookup.
#include "bridge/scope.h"
#include "core/paths.h"

namespace sorv::bridge {

PathVariables app_path_variables(const std::string& identifier) {
  PathVariables vars;
  if (auto roaming = paths::roaming_data_dir(identifier)) {
    vars.folders["$APPCONFIG"] = *roaming;
    vars.folders["$APPDATA"] = *roaming;
  }
  if (auto local = paths::local_data_dir(identifier)) {
    vars.folders["$APPLOCALDATA"] = *local;
    vars.folders["$APPCACHE"] = *local;
    vars.folders["$APPLOG"] = *local + "/logs";
  }
  if (auto download = paths::download_dir()) vars.folders["$DOWNLOAD"] = *download;
  return vars;
}

}  // namespace sorv::bridge
