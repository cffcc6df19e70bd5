#!/usr/bin/env bash
# Builds and runs the diagnostics benchmark (optimised build).
# Usage: bench/commands/run.sh [rounds]. Exits 1 when the goal is missed.
set -euo pipefail
build=$("$(dirname "$0")/../build.sh" diagnostics_bench)
"$build/src/sidecar/diagnostics_bench" "${1:-60}"
