#!/usr/bin/env bash
# Builds and runs the serving benchmark against the current front-end build
# (npm run build first). Exits 1 when the goal is missed.
set -euo pipefail
build=$("$(dirname "$0")/../build.sh" assets_bench)
"$build/src/assets/assets_bench"
