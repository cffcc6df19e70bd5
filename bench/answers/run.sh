#!/usr/bin/env bash
# Typing in the saved answers filter (500 entries) and the answer cache search
# (5,000 entries): time from each keystroke to the next frame, in Chromium.
# Prints the figures; fails when the goal is missed.
set -euo pipefail
cd "$(dirname "$0")/../.."
. scripts/node-env.sh
npm run build >/dev/null
npx playwright test -c bench/answers/playwright.config.ts "$@"
