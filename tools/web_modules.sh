#!/usr/bin/env bash
# web_modules.sh — the page's npm modules (web/node_modules): pako, which the page's
# build embeds, axe-core for the tests' accessibility audit, ESLint for tests/format.sh,
# and playwright-core for its tests and benchmark, at its pinned version
# (1.61, the last that runs on the Node.js 18 of Debian 12), which uses the system's
# Chromium and never downloads a browser. npm ci runs again whenever the lock file is
# newer than what it installed. ./kt and tools/replay_everywhere.sh run it before a web
# build.
set -euo pipefail
cd "$(dirname "$0")/../web"
[ node_modules/.package-lock.json -nt package-lock.json ] && exit 0
PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund >/dev/null
