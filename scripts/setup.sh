#!/usr/bin/env bash
# Installs everything the project needs on a fresh Debian machine, then the
# npm packages from package-lock.json. Safe to run again: it only installs
# what is missing.
set -euo pipefail
cd "$(dirname "$0")/.."

debian_packages=(
  build-essential cmake ninja-build pkg-config git
  libgtk-3-dev libwebkit2gtk-4.1-dev libsoup-3.0-dev libsqlite3-dev libcurl4-openssl-dev
  nlohmann-json3-dev libbrotli-dev googletest libgtest-dev libgmock-dev
  ca-certificates xdg-utils
  # the screens and printed documents are Chinese: the style sheet names Noto Sans CJK SC, the
  # printed documents WenQuanYi Micro Hei first (a PDF printed with it reads back as printed)
  fonts-noto-cjk fonts-wqy-microhei
  # tests: a virtual display, window tools, a notification area, a browser, screenshots, PDF text
  xvfb xauth xdotool x11-utils wmctrl openbox trayer libx11-dev libxtst-dev libxdamage-dev imagemagick librsvg2-bin chromium dbus-x11 poppler-utils
  # tests: the cache file read as the next start would find it
  sqlite3
  # the end-to-end test files run side by side, each in a network namespace of its own
  util-linux iproute2
)

if ! command -v node >/dev/null; then
  echo "setup: Node.js 20.19 or newer is required (with npm)" >&2
  exit 1
fi

# npm ci only when the lock file changed since the last install. It needs
# nothing from the Debian packages, so it runs while they install.
stamp=node_modules/.sorv-lock-stamp
want=$(sha256sum package-lock.json | cut -d' ' -f1)
npm_pid=
npm_log=
if [ ! -f "$stamp" ] || [ "$(cat "$stamp")" != "$want" ]; then
  echo "setup: npm ci"
  npm_log=$(mktemp)
  npm ci --no-audit --no-fund --loglevel=error >"$npm_log" 2>&1 &
  npm_pid=$!
  # A failed apt-get must not leave it running.
  trap 'if [ -n "$npm_pid" ]; then kill "$npm_pid" 2>/dev/null; fi' EXIT
fi

# One query for the whole list, so that a start with nothing to install stays quick.
declare -A installed=()
while read -r name status; do
  [ "$status" = "installed" ] && installed[$name]=1
done < <(dpkg-query -W -f='${Package} ${db:Status-Status}\n' "${debian_packages[@]}" 2>/dev/null || true)
missing=()
for p in "${debian_packages[@]}"; do
  [ -n "${installed[$p]:-}" ] || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

if [ -n "$npm_pid" ]; then
  npm_rc=0
  wait "$npm_pid" || npm_rc=$?
  npm_pid=
  cat "$npm_log"
  rm -f "$npm_log"
  ((npm_rc == 0)) || { echo "setup: npm ci failed" >&2; exit 1; }
  echo "$want" > "$stamp"
fi
