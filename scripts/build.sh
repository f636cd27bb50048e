#!/usr/bin/env bash
# Configures and builds into build/ (Release-with-debug-info, Ninja, ccache): the
# libraries, the programs and the tests; the benchmarks too with ACESSOS_BENCH=ON.
# Arguments name the targets to build instead of all of them.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${ACESSOS_BUILD_DIR:-$ROOT/build}"
# Paths relative to the checkout, so a clone in another folder hits the same cache entries.
export CCACHE_BASEDIR="$ROOT" CCACHE_NOHASHDIR=1
# Lets ccache serve the compilations that use the tests' precompiled header.
export CCACHE_SLOPPINESS="pch_defines,time_macros,include_file_mtime,include_file_ctime"
if [[ ! -f "$BUILD/build.ninja" ]]; then
  cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DACESSOS_BENCH="${ACESSOS_BENCH:-OFF}"
elif [[ -n "${ACESSOS_BENCH:-}" ]]; then
  cmake -B "$BUILD" -DACESSOS_BENCH="$ACESSOS_BENCH"
fi
targets=()
for target in "$@"; do targets+=(--target "$target"); done
cmake --build "$BUILD" -j "$(nproc)" "${targets[@]}"
