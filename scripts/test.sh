#!/usr/bin/env bash
# Sets up, builds, and runs every test: C++ (CTest), front-end unit tests
# (Vitest), the type check, the front end's import boundaries and hooks rules
# (ESLint), and the browser and GUI tests against the real shell (node's test
# runner; GUI tests start their own Xvfb).
set -uo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh || exit 1
scripts/build.sh || exit 1
# The tests need the build folder as an absolute path; SORV_BUILD_DIR may be either.
build_dir=${SORV_BUILD_DIR:-build}
[[ $build_dir == /* ]] || build_dir="$PWD/$build_dir"
export SORV_BUILD_DIR=$build_dir
mkdir -p e2e/artifacts
summary=()
failed=0

suite() {  # name, command...
  local name=$1; shift
  echo; echo "=== $name"
  local log="e2e/artifacts/$name.log"
  "$@" 2>&1 | tee "$log"
  local rc=${PIPESTATUS[0]}
  ((rc == 0)) || failed=1
  summary+=("--- $name (exit $rc)")
  while IFS= read -r line; do summary+=("$line"); done < <(
    grep -E '^(100% tests passed|[0-9]+% tests passed|Total Test time)|^ *Tests +[0-9]|^ *Test Files|^# (tests|pass|fail|skipped|cancelled) [0-9]+' "$log" | sed 's/\x1b\[[0-9;]*m//g')
}

suite ctest ctest --test-dir "$SORV_BUILD_DIR" --output-on-failure -j"$(nproc)"
suite typecheck npx --no-install tsc -p tsconfig.json --noEmit
suite lint npx --no-install eslint frontend
suite vitest npx --no-install vitest run
for group in scripts standin bridge browser gui; do
  if compgen -G "e2e/$group/*.test.mjs" >/dev/null; then
    suite "e2e-$group" node --test --test-concurrency=1 "e2e/$group/"
  fi
done

echo; echo "=== summary"
printf '%s\n' "${summary[@]}"
exit $failed
