#!/usr/bin/env bash
# Builds the fuzzers with clang and runs each for a bounded time
# (FUZZ_SECONDS, default 60). Exits non-zero when a fuzzer finds a fault.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
src="$here/../src"
out=${FUZZ_BUILD_DIR:-"$here/../../build-fuzz"}
seconds=${FUZZ_SECONDS:-60}
mkdir -p "$out"

# Each fuzzer is one process on one core: with two cores or more the two are
# built and run side by side, each for the whole time, and their outputs are
# shown one after the other.
side_by_side=$(( $(nproc) >= 2 ))
# both NAME1 NAME2 FUNCTION ARGS...: FUNCTION NAME ARGS for each name, side by
# side or in turn, each one's output in $out/NAME.log, printed afterwards, a
# failed one's last so that the end of the output shows it; fails when either
# failed.
both() {
  local fn=$3 name i
  local -a names=("$1" "$2") pids=() failed=(0 0)
  for i in 0 1; do
    name=${names[$i]}
    if [ "$side_by_side" = 1 ]; then
      "$fn" "$name" "${@:4}" > "$out/$name.log" 2>&1 &
      pids+=($!)
    else
      "$fn" "$name" "${@:4}" > "$out/$name.log" 2>&1 || failed[$i]=1
    fi
  done
  for i in "${!pids[@]}"; do
    wait "${pids[$i]}" || failed[$i]=1
  done
  for i in 0 1; do [ "${failed[$i]}" = 1 ] || cat "$out/${names[$i]}.log"; done
  for i in 0 1; do [ "${failed[$i]}" = 0 ] || cat "$out/${names[$i]}.log"; done
  [ "${failed[0]}${failed[1]}" = 00 ]
}

flags=(-std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined -I"$src")
build() {
  case $1 in
    redact_fuzz) clang++ "${flags[@]}" "$here/redact_fuzz.cpp" "$src/sidecar/redact.cpp" "$src/platform/utf8.cpp" \
                   -o "$out/redact_fuzz" ;;
    request_fuzz) clang++ "${flags[@]}" "$here/request_fuzz.cpp" "$src/bridge/request.cpp" -o "$out/request_fuzz" ;;
  esac
}
both redact_fuzz request_fuzz build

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

# fuzz_with_seeds NAME: fuzz with that fuzzer's seeds and flags.
fuzz_with_seeds() {
  case $1 in
    redact_fuzz) fuzz redact_fuzz "$here/seeds" -max_len=4096 -dict="$here/redact.dict" ;;
    request_fuzz) fuzz request_fuzz "$here/seeds-request" -max_len=65536 ;;
  esac
}
both redact_fuzz request_fuzz fuzz_with_seeds
