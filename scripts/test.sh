#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
jobs=$(nproc)

step() { printf '\n==== %s (%s) ====\n' "$*" "$(date +%T)"; }

# The test build's hosted API host is a loopback port that the real-window tests
# serve; the interface and the shell are built with the same origin. Unless one
# is given, each run takes a port of its own: free now, below the range the
# system hands out for outgoing connections, and held for the run by a lock
# that other runs of this script respect.
if [ -z "${CORVANE_API_ORIGIN:-}" ]; then
  read -r low _ < /proc/sys/net/ipv4/ip_local_port_range
  span=$(( low > 21000 ? low - 20000 : 1000 ))
  while :; do
    port=$(( 20000 + (RANDOM * 32768 + RANDOM) % span ))
    lock=/tmp/corvane-test-api-$port.lock
    if [ -e "$lock" ] && [ ! -w "$lock" ]; then continue; fi
    exec {api_lock}>"$lock"
    if flock -n "$api_lock" && python3 -c 'import socket, sys; socket.create_server(("127.0.0.1", int(sys.argv[1])))' \
        "$port" 2>/dev/null; then
      break
    fi
    exec {api_lock}>&-
  done
  CORVANE_API_ORIGIN=http://127.0.0.1:$port
fi
export CORVANE_API_ORIGIN
echo "hosted API origin of this run: $CORVANE_API_ORIGIN"

step "set-up"
scripts/setup.sh
. scripts/node-env.sh

step "front end: type check, unit tests, build"
npm run --silent typecheck
npm test --silent
npm run --silent build

# The test builds keep their optimisation (-O2 as users get the program, none
# under the sanitizers) with the least debug information that still gives a
# debugger and the sanitizers' reports their lines (-g1): full debug
# information takes a quarter of the compile time, and no test reads it.
step "shell: build (warnings are errors)"
cmake -S shell -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" \
  -DCORVANE_WERROR=ON -DCORVANE_TEST_SEAMS=ON -DCORVANE_API_ORIGIN="$CORVANE_API_ORIGIN" >/dev/null
cmake --build build -j "$jobs"

step "shell: unit and integration tests"
(cd build && ctest --output-on-failure -j "$jobs" --timeout 900)

step "shell: unit tests under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S shell -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DCORVANE_GUI=OFF \
  -DCORVANE_SANITIZE=ON -DCORVANE_WERROR=ON -DCORVANE_TEST_SEAMS=ON >/dev/null
cmake --build build-asan -j "$jobs" --target corvane_unit_tests
(cd build-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --output-on-failure -j "$jobs" -L unit --timeout 900)

step "fuzzing: log redaction and command requests (bounded)"
FUZZ_SECONDS=${FUZZ_SECONDS:-60} shell/fuzz/run.sh > build/fuzz.log 2>&1 || { tail -50 build/fuzz.log; exit 1; }
tail -3 build/fuzz.log

step "shell: Windows build under Wine"
scripts/test-windows.sh

step "browser tests (Playwright, parallel workers)"
npm run --silent test:e2e

step "all tests passed"
