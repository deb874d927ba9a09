#!/usr/bin/env bash
# Sets up, builds if needed, starts the local stand-in of the merchant service
# (unless one already answers on its port) and runs the app.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh
build_dir=${SORV_BUILD_DIR:-build}

origin=$(node -e 'console.log(JSON.parse(require("fs").readFileSync("config/service.json","utf8")).origin)')
standin_pid=
case "$origin" in
  http://localhost:*|http://127.0.0.1:*)
    port=${origin##*:}
    if ! (exec 3<>/dev/tcp/127.0.0.1/"$port") 2>/dev/null; then
      node e2e/standin/server.mjs --port "$port" &
      standin_pid=$!
      trap '[ -n "$standin_pid" ] && kill "$standin_pid" 2>/dev/null' EXIT
      sleep 1
    fi
    ;;
esac
"$build_dir/sorv"
