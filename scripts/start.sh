#!/usr/bin/env bash
# Sets up, builds the program if needed, starts the local stand-in of the
# merchant service (unless something already answers on its port) and runs
# the app. Ctrl+C ends both.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh --target sorv
build_dir=${SORV_BUILD_DIR:-build}

# The origin the program was built for; config/service.json when the build
# names none.
origin=$(sed -n 's/^SORV_SERVICE_ORIGIN:[A-Z]*=//p' "$build_dir/CMakeCache.txt" 2>/dev/null || true)
[ -n "$origin" ] || origin=$(node -e 'console.log(JSON.parse(require("fs").readFileSync("config/service.json","utf8")).origin)')

standin_pid=
stop_standin() { [ -z "$standin_pid" ] || kill "$standin_pid" 2>/dev/null || true; }
case "$origin" in
  http://localhost:*|http://127.0.0.1:*)
    port=${origin##*:}
    port=${port%%/*}
    if ! (exec 3<>/dev/tcp/127.0.0.1/"$port") 2>/dev/null; then
      exec {standin_out}< <(exec node e2e/standin/server.mjs --port "$port" 2>&1)
      standin_pid=$!
      trap stop_standin EXIT
      # The program starts once the stand-in says it listens, not after a guess.
      deadline=$((SECONDS + 20))
      ready=
      while [ -z "$ready" ] && ((SECONDS < deadline)); do
        if IFS= read -r -t 1 -u "$standin_out" line; then
          echo "$line"
          [[ $line == "standin listening on "* ]] && ready=1
        elif (($? <= 128)); then
          break  # the stand-in ended: its own message says why
        fi
      done
      if [ -z "$ready" ]; then
        echo "start: the stand-in of the merchant service did not start on port $port" >&2
        exit 1
      fi
      # Its later lines (the sample accounts) go on to the terminal.
      cat <&"$standin_out" &
      exec {standin_out}<&-
    fi
    ;;
esac
"$build_dir/sorv"
