#!/usr/bin/env bash
# Configures and builds the shell (and with it the front end) into build/.
#   scripts/build.sh [--target NAME]... [CMAKE_ARGS...]
# Without --target every target is built, the tests and benchmarks included;
# scripts/start.sh asks for the program alone. Other arguments go to CMake's
# configure step, e.g. -DSORV_SERVICE_ORIGIN=https://shop.example.com
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${SORV_BUILD_DIR:-build}
targets=()
configure_args=()
while (($#)); do
  case "$1" in
    --target)
      [ $# -ge 2 ] || { echo "build: --target needs a target name" >&2; exit 2; }
      targets+=("$2"); shift 2 ;;
    --target=*) targets+=("${1#--target=}"); shift ;;
    *) configure_args+=("$1"); shift ;;
  esac
done
werror=OFF
[ "${CI:-}" = "true" ] && werror=ON
if [ ! -f "$build_dir/build.ninja" ] || ((${#configure_args[@]})); then
  cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSORV_WERROR=$werror \
    "${configure_args[@]}" >/dev/null
fi
ninja -C "$build_dir" "${targets[@]}"
