#!/bin/sh
# The jobs tab with 100,000 applications and the pipeline with 20,000 applied
# ones, in Debian's Chromium against the built interface and the stand-in.
# Prints the figures; fails when a goal is missed.
set -e
cd "$(dirname "$0")/../.."
. scripts/node-env.sh
[ -f dist/index.html ] || npm run build
exec npx playwright test -c bench/activity/playwright.config.ts "$@"
