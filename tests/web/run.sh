#!/usr/bin/env bash
# The board page's tests: its record formats in node, then the page in
# Debian's headless chromium:
#
#   tests/web/run.sh [--screenshot FILE] [--web-dir DIR]
#
# Needs the browser build (cmake --workflow --preset web), chromium and node
# with npm; the pinned puppeteer-core is installed here on first use.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
if [ ! -d "$here/node_modules/puppeteer-core" ]; then
    npm ci --prefix "$here" --no-audit --no-fund --loglevel=error
fi
node --experimental-detect-module --test "$here/formats.test.mjs"
exec node "$here/board.test.mjs" "$@"
