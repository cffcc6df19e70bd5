#!/usr/bin/env bash
# Builds the program as users get it (bench/build.sh) and runs the benchmark
# against it and the current front-end build (npm run build first), under
# Debian's python3. Arguments go to bench.py. Exits 1 when a goal is missed.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
[ -f "$here/../../dist/index.html" ] || { echo "no front-end build: run npm run build first" >&2; exit 2; }
build=$("$here/../build.sh" corvane)
exec /usr/bin/python3 "$here/bench.py" --shell "$build/corvane" "$@"
