#!/usr/bin/env bash
# A board's live log with 2,000 recent lines and 500 new lines a second for
# 30 s, in Chromium with a long-task observer. Builds the interface first.
#   bench/logs/run.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root"
npm run --silent build >/dev/null
exec npx playwright test -c bench/logs/playwright.config.ts "$@"
