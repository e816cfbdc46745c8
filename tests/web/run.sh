#!/usr/bin/env bash
# The board page's browser tests, in Debian's headless chromium: the page
# in play (board.test.mjs), then from a static host and offline
# (offline.test.mjs, which reads only --web-dir):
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
node "$here/board.test.mjs" "$@"
exec node "$here/offline.test.mjs" "$@"
