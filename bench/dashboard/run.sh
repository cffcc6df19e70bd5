#!/usr/bin/env bash
# The dashboard with 100,000 applications and a status update every 100 ms for
# 10 s, in Chromium with a long-task observer. Builds the interface first.
#   bench/dashboard/run.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root"
. scripts/node-env.sh
npm run --silent build >/dev/null
exec npx playwright test -c bench/dashboard/playwright.config.ts "$@"
