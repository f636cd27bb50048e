#!/usr/bin/env bash
# Configures and builds into build/ (Release-with-debug-info, Ninja, ccache).
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${ACESSOS_BUILD_DIR:-$ROOT/build}"
# Paths relative to the checkout, so a clone in another folder hits the same cache entries.
export CCACHE_BASEDIR="$ROOT" CCACHE_NOHASHDIR=1
if [[ ! -f "$BUILD/build.ninja" ]]; then
  cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build "$BUILD" -j "$(nproc)"
