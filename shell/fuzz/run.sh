#!/usr/bin/env bash
# Builds the fuzzers with clang and runs each for a bounded time
# (FUZZ_SECONDS, default 60). Exits non-zero when a fuzzer finds a fault.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
src="$here/../src"
out=${FUZZ_BUILD_DIR:-"$here/../../build-fuzz"}
seconds=${FUZZ_SECONDS:-60}
mkdir -p "$out"

flags=(-std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined -I"$src")
clang++ "${flags[@]}" "$here/redact_fuzz.cpp" "$src/sidecar/redact.cpp" "$src/platform/utf8.cpp" \
  -o "$out/redact_fuzz"
clang++ "${flags[@]}" "$here/request_fuzz.cpp" "$src/bridge/request.cpp" -o "$out/request_fuzz"

# fuzz NAME SEED_DIR [extra libFuzzer flags]: new inputs go to a scratch
# corpus; the committed seeds stay as they are.
fuzz() {
  local name=$1 seeds=$2
  shift 2
  local corpus
  corpus=$(mktemp -d)
  cp "$seeds"/* "$corpus"/
  (cd "$out" && timeout --kill-after=10 $((seconds + 30)) \
    "./$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 "$@" "$corpus")
  rm -rf "$corpus"
}

fuzz redact_fuzz "$here/seeds" -max_len=4096 -dict="$here/redact.dict"
fuzz request_fuzz "$here/seeds-request" -max_len=65536
