#!/usr/bin/env bash
# Builds and runs the serving benchmark against the current front-end build.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${BUILD_DIR:-build-bench}
cmake -S shell -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCORVANE_GUI=OFF -DCORVANE_TESTS=OFF >/dev/null
cmake --build "$build" --target assets_bench
"$build/src/assets/assets_bench"
