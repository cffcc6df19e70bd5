#!/usr/bin/env bash
# Installs what is missing, builds the front end and the shell, and runs
# Corvane with the stand-in backend service.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
. scripts/node-env.sh
# The hosted API host, the same for the interface and the shell (the test command
# sets a loopback one in this folder).
export CORVANE_API_ORIGIN=${CORVANE_API_ORIGIN:-https://api.corvane.app}
npm run --silent build
# A build users run: no test hooks (the test command turns them on in this folder).
cmake -S shell -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCORVANE_TEST_SEAMS=OFF \
  -DCORVANE_API_ORIGIN="$CORVANE_API_ORIGIN" >/dev/null
cmake --build build -j "$(nproc)"
exec build/corvane "$@"
