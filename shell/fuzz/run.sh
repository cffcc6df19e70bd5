#!/usr/bin/env bash
# Builds the redaction fuzzer with clang and runs it for a bounded time
# (FUZZ_SECONDS, default 60). Exits non-zero when the fuzzer finds a fault.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
src="$here/../src"
out=${FUZZ_BUILD_DIR:-"$here/../../build-fuzz"}
seconds=${FUZZ_SECONDS:-60}
mkdir -p "$out"

clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -I"$src" "$here/redact_fuzz.cpp" "$src/sidecar/redact.cpp" "$src/platform/utf8.cpp" \
  -o "$out/redact_fuzz"

# New inputs go to a scratch corpus; the committed seeds stay as they are.
corpus=$(mktemp -d)
trap 'rm -rf "$corpus"' EXIT
cp "$here"/seeds/* "$corpus"/

cd "$out"
timeout --kill-after=10 $((seconds + 30)) \
  ./redact_fuzz -max_total_time="$seconds" -max_len=4096 -timeout=10 -rss_limit_mb=2048 \
    -dict="$here/redact.dict" -print_final_stats=1 "$corpus"
