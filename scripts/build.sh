#!/usr/bin/env bash
# Configures and builds the shell (and with it the front end) into build/.
# Extra arguments go to CMake's configure step, e.g. -DSORV_SERVICE_ORIGIN=https://shop.example.com
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${SORV_BUILD_DIR:-build}
werror=OFF
[ "${CI:-}" = "true" ] && werror=ON
if [ ! -f "$build_dir/build.ninja" ] || [ $# -gt 0 ]; then
  cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSORV_WERROR=$werror "$@" >/dev/null
fi
ninja -C "$build_dir"
