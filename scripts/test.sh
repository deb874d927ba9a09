#!/usr/bin/env bash
# Sets up, builds, and runs every test: C++ (CTest), front-end unit tests
# (Vitest), the type check, the front end's import boundaries and hooks rules
# (ESLint), and the browser and GUI tests against the real shell (node's test
# runner; GUI tests start their own Xvfb).
#
# After the build the C++ tests, the type check, the lint and the unit tests
# run side by side; then the end-to-end test files, several at a time, each
# in a network namespace of its own (e2e/lib/runner.mjs). The two parts do
# not overlap: the unit tests' workers and the end-to-end tests' waits would
# each be the slower for the other on a loaded machine. Each suite's result
# is printed, with the whole output of a suite that failed; then a summary.
set -uo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh || exit 1
scripts/build.sh || exit 1
# The tests need the build folder as an absolute path; SORV_BUILD_DIR may be either.
build_dir=${SORV_BUILD_DIR:-build}
[[ $build_dir == /* ]] || build_dir="$PWD/$build_dir"
export SORV_BUILD_DIR=$build_dir
logs=e2e/artifacts/suites
rm -rf "$logs"
mkdir -p "$logs"
cores=$(nproc)
started=$SECONDS

declare -A pids=()
# Runs a suite in the background: its output to $logs/<name>.log, its exit
# code and seconds to $logs/<name>.rc.
start() {  # name, command...
  local name=$1; shift
  (
    t0=$SECONDS
    "$@" >"$logs/$name.log" 2>&1
    echo "$? $((SECONDS - t0))" >"$logs/$name.rc"
  ) &
  pids[$name]=$!
}

# The lines of a suite's log that say how it went.
figures() {  # name
  sed 's/\x1b\[[0-9;]*m//g' "$logs/$1.log" |
    grep -E '^[0-9]+% tests passed|^ *(Test Files|Tests) +[0-9]|^Found [0-9]+ error|^✖ [0-9]+ problem' || true
}

start ctest ctest --test-dir "$SORV_BUILD_DIR" --output-on-failure -j"$(( cores > 2 ? cores / 2 : 1 ))"
start typecheck npx --no-install tsc -p tsconfig.json --noEmit
start lint npx --no-install eslint frontend
start vitest node scripts/vitest.mjs

failed=0
summary=()
for name in ctest typecheck lint vitest; do
  wait "${pids[$name]}"
  read -r rc seconds <"$logs/$name.rc" || { rc=1; seconds=?; }
  echo; echo "=== $name (exit $rc, $seconds s)"
  detail=$(figures "$name" | sed 's/^ *//; s/  */ /g' | paste -sd ';' -)
  if ((rc == 0)); then
    figures "$name"
    summary+=("ok    $name, $seconds s${detail:+: $detail}")
  else
    failed=1
    # CTest lists every test it ran; of a failure, only the failing ones matter.
    grep -vE '^ *(Start +[0-9]+: |[0-9]+/[0-9]+ Test +#[0-9]+: .* Passed )' "$logs/$name.log"
    summary+=("FAIL  $name, $seconds s, exit $rc${detail:+: $detail}")
  fi
done

echo; echo "=== e2e"
t0=$SECONDS
node e2e/lib/runner.mjs --log-dir e2e/artifacts/e2e e2e/scripts e2e/standin e2e/bridge e2e/browser e2e/gui |
  tee "$logs/e2e.log"
echo "${PIPESTATUS[0]} $((SECONDS - t0))" >"$logs/e2e.rc"

read -r rc seconds <"$logs/e2e.rc"
((rc == 0)) || failed=1
summary+=("$( ((rc == 0)) && echo 'ok  ' || echo 'FAIL')  e2e, $seconds s, files side by side:")
while IFS= read -r line; do summary+=("        $line"); done < <(
  sed -n '/^--- e2e: /,$p' "$logs/e2e.log" | grep -E '^(ok|FAIL) ')

echo; echo "=== summary ($((SECONDS - started)) s after the build)"
printf '%s\n' "${summary[@]}"
exit $failed
