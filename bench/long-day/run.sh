#!/usr/bin/env bash
# Builds the program as users get it (bench/build.sh) and the same program
# without the web process's memory settings, and runs the benchmark against
# both and the current front-end build (npm run build first), under Debian's
# python3. Arguments go to bench.py. Exits 1 when a goal is missed.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
[ -f "$here/../../dist/index.html" ] || { echo "no front-end build: run npm run build first" >&2; exit 2; }
build=$("$here/../build.sh" corvane)
compare=$(BENCH_BUILD_DIR="$(cd "$here/../.." && pwd)/build-bench-no-memory-settings" \
  "$here/../build.sh" -DCORVANE_WEB_MEMORY_SETTINGS=OFF corvane)
exec /usr/bin/python3 "$here/bench.py" --shell "$build/corvane" --compare-shell "$compare/corvane" "$@"
