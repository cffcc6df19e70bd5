#!/usr/bin/env bash
# Installs what is missing, builds the front end and the shell, and runs
# Corvane with the stand-in backend service.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
npm run --silent build
# A build users run: no test hooks (the test command turns them on in this folder).
cmake -S shell -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCORVANE_TEST_SEAMS=OFF >/dev/null
cmake --build build -j "$(nproc)"
exec build/corvane "$@"
