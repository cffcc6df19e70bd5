#!/usr/bin/env bash
# Builds the given targets in the benchmarks' own optimised build of the shell
# (build-bench, or BENCH_BUILD_DIR): the program as users get it, without test
# hooks, plus the tests' helpers the supervisor benchmark drives. Every bench
# configures it the same way, so one bench's run never takes away another's
# targets. Options before the targets (-DNAME=VALUE) configure a build to
# compare with; give it a folder of its own (BENCH_BUILD_DIR). Prints the
# build folder.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BENCH_BUILD_DIR:-$root/build-bench}
options=()
while [ $# -gt 0 ] && [[ $1 == -D* ]]; do options+=("$1"); shift; done
cmake -S "$root/shell" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCORVANE_GUI=ON -DCORVANE_TESTS=ON \
  -DCORVANE_TEST_SEAMS=OFF -DCORVANE_SANITIZE=OFF -DCORVANE_DEV_SERVER=OFF "${options[@]}" >/dev/null
cmake --build "$build" --target "$@" >&2
echo "$build"
