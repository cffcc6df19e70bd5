#!/usr/bin/env bash
# Installs what the build and the tests need: Debian packages (only the
# missing ones), a Node.js the build runs on and the front end's npm packages.
# Safe to run again.
set -euo pipefail
cd "$(dirname "$0")/.."

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi

mapfile -t wanted < <(grep -v '^\s*#' scripts/apt-packages.txt | sed '/^\s*$/d')
scripts/ensure-packages.sh setup "${wanted[@]}"

# Debian 12's own Node.js is too old for the build: then one goes into tools/.
scripts/ensure-node.sh
. scripts/node-env.sh

# npm 10 cannot install the front end's toolchain; bring the machine's npm up to date once.
npm_major=$(npm --version | cut -d. -f1)
if [ "$npm_major" -lt 11 ]; then
  "${sudo_cmd[@]}" npm install -g npm@11 --no-fund --no-audit
fi

if [ -f package-lock.json ]; then
  if [ ! -d node_modules ] || [ package-lock.json -nt node_modules/.package-lock.json ]; then
    npm ci --no-fund --no-audit
  fi
fi
