#!/usr/bin/env bash
# A board's live log with 2,000 recent lines and 500 new lines a second for
# 30 s, in Chromium with a long-task observer; then how far auto-scroll trails
# the end at 20 and 200 lines a second, on the board log and the Logs tab (three
# runs each; min/median/max). Builds the interface first; fails on a missed goal.
#   bench/logs/run.sh                    # both
#   bench/logs/run.sh -g auto-scroll     # one
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root"
. scripts/node-env.sh
npm run --silent build >/dev/null
exec npx playwright test -c bench/logs/playwright.config.ts "$@"
