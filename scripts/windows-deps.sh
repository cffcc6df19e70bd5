#!/usr/bin/env bash
# Builds the C libraries of the Windows build (libcurl with Schannel,
# libsodium, brotli) from Debian's source packages with MinGW-w64, static,
# into a prefix (include/, lib/). Does nothing when the prefix already holds
# the build this script makes. Installs its build tools when they are missing.
# Each build is also kept in a cache outside the clone (CORVANE_CACHE_DIR, else
# ~/.cache/corvane), named by the sources' versions, the cross compiler and
# this recipe; a build found there is copied instead of made again.
#   scripts/windows-deps.sh <prefix>
set -euo pipefail
prefix=$(realpath -m "${1:?usage: scripts/windows-deps.sh <prefix>}")
cd "$(dirname "$0")/.."
root=$(pwd)
jobs=$(nproc)
host=x86_64-w64-mingw32
toolchain=$root/shell/cmake/mingw-w64.cmake

# The prefix's stamp names the build it holds: this script and the toolchain.
recipe=$(cat "$root/scripts/windows-deps.sh" "$toolchain" | sha256sum | cut -d' ' -f1)
stamp=$prefix/.windows-deps
if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$recipe" ]; then
  echo "[windows-deps] $prefix is up to date"
  exit 0
fi
if [ -d "$prefix" ] && [ -n "$(ls -A "$prefix")" ] && [ ! -f "$stamp" ]; then
  echo "[windows-deps] $prefix is not empty and was not made here; not touching it" >&2
  exit 1
fi

packages=(g++-mingw-w64-x86-64-posix wine wine64 cmake ninja-build make patch dpkg-dev autoconf automake libtool)
scripts/ensure-packages.sh windows-deps "${packages[@]}"

work=$prefix.work
rm -rf "$prefix" "$work"
mkdir -p "$prefix"
echo incomplete > "$stamp"
cache=${CORVANE_CACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/corvane}/windows-deps
mkdir -p "$work/apt/sources" "$work/apt/cache/archives/partial" "$work/src" "$cache/apt-lists/partial"

# Debian's source packages through a private sources list, lists and cache:
# the system's apt configuration and state are not touched. apt checks every
# file against the signed index. The lists stay in the cache, so that a later
# run only asks whether they changed.
cat > "$work/apt/sources/debian-src.sources" <<'EOF'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
apt_opts=(-q -o Dir::Etc::SourceList=/dev/null -o "Dir::Etc::SourceParts=$work/apt/sources"
  -o "Dir::State::Lists=$cache/apt-lists" -o "Dir::Cache=$work/apt/cache" -o Dir::Etc::Preferences=/dev/null
  -o Dir::Etc::PreferencesParts=/dev/null -o APT::Sandbox::User=root)
step() { echo "[windows-deps] $(printf '%3d' $((SECONDS - start))) s: $*"; }
# run LOG COMMAND...: the command's output goes to the log, shown on failure.
run() {
  local log=$1
  shift
  if ! "$@" >>"$log" 2>&1; then
    echo "[windows-deps] failed: $*" >&2
    tail -40 "$log" >&2
    return 1
  fi
}
start=$SECONDS
log=$work/download.log
# One run at a time reads or renews the cached lists.
exec {lists_lock}>"$cache/apt-lists.lock"
flock "$lists_lock"
run "$log" apt-get "${apt_opts[@]}" update
sources=$(apt-get "${apt_opts[@]}" source --print-uris curl libsodium brotli | awk '$2 ~ /\.dsc$/ { print $2 }' | sort)
flock -u "$lists_lock"
key=$( (echo "$recipe"; echo "$sources"; $host-gcc-posix --version; $host-g++-posix --version) | sha256sum | cut -d' ' -f1)
if [ -f "$cache/$key/.windows-deps" ]; then
  rm -rf "$prefix"
  cp -a "$cache/$key" "$prefix"
  rm -rf "$work"
  step "copied from $cache/$key: $(echo $sources)"
  exit 0
fi

step "downloading the sources of curl, libsodium and brotli"
(cd "$work/src" && run "$log" apt-get "${apt_opts[@]}" source --download-only curl libsodium brotli)
for dsc in "$work"/src/*.dsc; do
  (cd "$work/src" && run "$log" dpkg-source -x "$dsc")
done
src() { find "$work/src" -maxdepth 1 -type d -name "$1-*" | head -1; }
curl_src=$(src curl) sodium_src=$(src libsodium) brotli_src=$(src brotli)
step "$(cd "$work/src" && ls ./*.dsc | sed 's|^\./||; s|\.dsc$||' | tr '\n' ' ')"
# Debian's last two curl patches rename the library for its GnuTLS and NSS
# flavours; the OpenSSL flavour, like this build, goes without them.
for p in 99_nss.patch 90_gnutls.patch; do
  run "$log" patch -d "$curl_src" -R -p1 -i "$curl_src/debian/patches/$p"
done

# They serve the tests: optimised lightly, without debug information, and
# only the parts of each library the shell calls.
cflags="-O1 -DNDEBUG"
cmake_cross=(-G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_FLAGS_RELEASE="$cflags"
  -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF)
mkdir -p "$prefix/include" "$prefix/lib"

build_brotli() {
  local log=$work/brotli.log
  run "$log" cmake -S "$brotli_src" -B "$work/brotli" "${cmake_cross[@]}" -DBROTLI_DISABLE_TESTS=ON
  run "$log" cmake --build "$work/brotli" -j "$jobs" --target brotlicommon-static brotlidec-static brotlienc-static
  local lib
  cp -r "$brotli_src/c/include/brotli" "$prefix/include/"
  for lib in common dec enc; do
    cp "$work/brotli/libbrotli$lib-static.a" "$prefix/lib/libbrotli$lib.a"
  done
}

build_sodium() {
  local log=$work/sodium.log
  # The orig tarball has no configure script: made here as Debian's build does.
  (cd "$sodium_src" && run "$log" autoreconf -fi)
  mkdir -p "$work/sodium"
  # Minimal: signatures, hashes, codecs and random bytes, without the
  # constructions the shell never calls.
  (cd "$work/sodium" && run "$log" "$sodium_src/configure" --host=$host CC=$host-gcc-posix CFLAGS="$cflags" \
    --prefix="$prefix" --disable-shared --enable-static --disable-dependency-tracking --enable-minimal)
  run "$log" make -C "$work/sodium/src/libsodium" -j "$jobs"
  run "$log" make -C "$work/sodium/src/libsodium" install
}

build_curl() {
  local log=$work/curl.log
  # HTTP and HTTPS only, TLS through Schannel and the system's certificate
  # store; no other library, and none of the cookies, authentication schemes,
  # forms and caches the shell never asks for. Its own warning checks are
  # left out: they only lengthen the configure step.
  run "$log" cmake -S "$curl_src" -B "$work/curl" "${cmake_cross[@]}" -DBUILD_CURL_EXE=OFF -DBUILD_TESTING=OFF \
    -DCURL_USE_SCHANNEL=ON -DCURL_USE_OPENSSL=OFF -DCURL_ZLIB=OFF -DCURL_BROTLI=OFF -DCURL_ZSTD=OFF \
    -DUSE_NGHTTP2=OFF -DUSE_LIBIDN2=OFF -DUSE_WIN32_IDN=OFF -DCURL_USE_LIBSSH2=OFF -DCURL_USE_LIBPSL=OFF \
    -DCURL_DISABLE_LDAP=ON -DCURL_DISABLE_LDAPS=ON -DHTTP_ONLY=ON -DENABLE_MANUAL=OFF \
    -DCURL_CA_BUNDLE=none -DCURL_CA_PATH=none -DPICKY_COMPILER=OFF -DCURL_DISABLE_ALTSVC=ON \
    -DCURL_DISABLE_COOKIES=ON -DCURL_DISABLE_CRYPTO_AUTH=ON -DCURL_DISABLE_DOH=ON -DCURL_DISABLE_GETOPTIONS=ON \
    -DCURL_DISABLE_HSTS=ON -DCURL_DISABLE_MIME=ON -DCURL_DISABLE_NETRC=ON -DCURL_DISABLE_NTLM=ON \
    -DCURL_DISABLE_PROGRESS_METER=ON -DENABLE_UNIX_SOCKETS=OFF -DENABLE_WEBSOCKETS=OFF
  run "$log" cmake --build "$work/curl" -j "$jobs"
  run "$log" cmake --install "$work/curl"
}

# Their configure steps are mostly checks that run one at a time: the three
# builds go side by side.
step "building brotli, libsodium and libcurl"
pids=()
for lib in brotli sodium curl; do
  ( set -e; "build_$lib"; step "$lib built" ) &
  pids+=($!)
done
failed=0
for pid in "${pids[@]}"; do
  wait "$pid" || failed=1
done
if [ $failed -ne 0 ]; then
  echo "[windows-deps] failed; logs in $work" >&2
  exit 1
fi

echo "$recipe" > "$stamp"
rm -rf "$work"
# Into the cache under a name of its own first: a run that finds the key's
# folder there finds it whole.
if [ ! -e "$cache/$key" ]; then
  kept=$(mktemp -d "$cache/.new.XXXXXX")
  cp -a "$prefix/." "$kept/"
  mv -T "$kept" "$cache/$key" 2>/dev/null || rm -rf "$kept"
fi
step "done: $prefix"
