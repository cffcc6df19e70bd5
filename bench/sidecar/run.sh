#!/usr/bin/env bash
# Builds and runs the supervisor benchmarks (optimised build). Arguments pick
# some of: readiness pump shutdown (default: all). Exits 1 when a goal is missed.
set -euo pipefail
build=$("$(dirname "$0")/../build.sh" sidecar_bench fake_backend)
exec "$build/tests/sidecar/sidecar_bench" "$build/test-bin/fake_backend" "$@"
