#!/usr/bin/env bash
# Builds the shell's libraries in release mode, then the commands' benchmark
# against them, and runs it. Usage: bench/commands/run.sh [rounds]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
out=${BENCH_BUILD_DIR:-"$root/build-bench-commands"}

cmake -S "$root/shell" -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCORVANE_GUI=OFF \
  -DCORVANE_TESTS=OFF >/dev/null
cmake --build "$out" --target corvane_sidecar >/dev/null
c++ -std=c++20 -O2 -I"$root/shell/src" -I"$out/generated" "$here/diagnostics_bench.cpp" \
  "$out/src/sidecar/libcorvane_sidecar.a" "$out/src/platform/libcorvane_platform.a" \
  "$out/src/data_dir/libcorvane_data_dir.a" "$out/src/runtime/libcorvane_runtime.a" \
  -lcurl -pthread -o "$out/diagnostics_bench"
"$out/diagnostics_bench" "${1:-60}"
