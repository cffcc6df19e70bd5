#!/usr/bin/env bash
# Builds and runs the supervisor benchmarks (optimised build). Arguments pick
# some of: readiness pump shutdown (default: all).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD_DIR:-$root/build-bench}
cmake -S "$root/shell" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCORVANE_GUI=OFF >/dev/null
cmake --build "$build" --target sidecar_bench fake_backend >/dev/null
exec "$build/tests/sidecar/sidecar_bench" "$build/test-bin/fake_backend" "$@"
