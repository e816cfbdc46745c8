#!/usr/bin/env bash
# The board page's tests: its record formats in node, then the page in
# Debian's headless chromium: in play (board.test.mjs), from a static host
# and offline (offline.test.mjs, which reads only --web-dir), through the
# Swap2 opening (swap2.test.mjs, which reads only --web-dir), and as a place
# to study (study.test.mjs):
#
#   tests/web/run.sh [--screenshot FILE] [--web-dir DIR] [--psq FILE ...]
#
# study.test.mjs reviews, analyses, opens and saves records (the tournament
# game of tests/data, and each --psq FILE) and takes the screenshot of a
# review with the graph.
# Needs the browser build (cmake --workflow --preset web), chromium and node
# with npm; the pinned puppeteer-core is installed here on first use.
set -euo pipefail
all_args=("$@")
here="$(cd "$(dirname "$0")" && pwd)"
if [ ! -d "$here/node_modules/puppeteer-core" ]; then
    npm ci --prefix "$here" --no-audit --no-fund --loglevel=error
fi
node --experimental-detect-module --test "$here/formats.test.mjs" "$here/swap2-steps.test.mjs"
play_args=()
while [ $# -gt 0 ]; do
    case "$1" in
        --web-dir) play_args+=("$1" "$2"); shift 2 ;;
        --screenshot|--psq) shift 2 ;;
        *) shift ;;
    esac
done
node "$here/board.test.mjs" "${play_args[@]}"
node "$here/offline.test.mjs" "${play_args[@]}"
node "$here/swap2.test.mjs" "${play_args[@]}"
exec node "$here/study.test.mjs" "${all_args[@]}"
