#!/usr/bin/env bash
# Builds the shell's non-GUI core for 64-bit Windows with MinGW-w64 and runs
# its tests under Wine, in a fresh Wine prefix; no display needed. Installs
# the cross compiler, Wine and the host's build-tool libraries when they are
# missing; builds libcurl, libsodium and brotli for Windows into the build
# folder once (scripts/windows-deps.sh).
#   scripts/test-windows.sh [build folder, default build-win]
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=${1:-build-win}
jobs=$(nproc)

# The host packages build the assets' build tool, which runs here.
packages=(g++-mingw-w64-x86-64-posix wine wine64 g++ pkg-config libgumbo-dev libsodium-dev libbrotli-dev)
scripts/ensure-packages.sh test-windows "${packages[@]}"

# A private Wine prefix, removed afterwards. No display, no debugger, no
# Mono or Gecko installers.
tmp=$(mktemp -d "${TMPDIR:-/tmp}/corvane-wine.XXXXXX")
export WINEPREFIX="$tmp/prefix"
export WINEARCH=win64
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d"
unset DISPLAY WAYLAND_DISPLAY
cleanup() {
  wineserver -k >/dev/null 2>&1 || true
  rm -rf "$tmp"
}
trap cleanup EXIT

deps=$(realpath -m "$build")/deps
scripts/windows-deps.sh "$deps"

# Optimised lightly and without debug information: Wine's dbghelp cannot read
# what GCC writes, so no test under Wine uses it.
echo "[test-windows] configuring $build"
cmake -S shell -B "$build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$root/shell/cmake/mingw-w64.cmake" -DCORVANE_WIN_DEPS="$deps" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O1 -DNDEBUG" -DCORVANE_WERROR=ON >/dev/null
echo "[test-windows] building"
cmake --build "$build" -j "$jobs"

# One Wine server for the whole run, with its system processes started once
# here rather than by whichever test comes first (cleanup ends them all).
# Each test writes its output to a file (shell/windows/wine-run.sh), so
# what Wine leaves running never holds ctest's pipes.
echo "[test-windows] starting Wine in $WINEPREFIX"
mkdir -p "$WINEPREFIX"  # the server starts in it
wineserver -p
wineboot --init </dev/null >/dev/null 2>&1

echo "[test-windows] running the tests under Wine"
cd "$build"
ctest --output-on-failure -j "$jobs" --timeout 600
