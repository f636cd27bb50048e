#!/usr/bin/env bash
# Installs what is missing, checks the include direction and the format, builds (without
# the benchmarks), and runs every test against the embedded engine and a local Firebird
# server (started here if none runs, and stopped again); then runs every test binary once
# more with its tests in random order, so that no test leans on another's leftovers.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${ACESSOS_BUILD_DIR:-$ROOT/build}"
"$ROOT/scripts/setup.sh"
python3 "$ROOT/scripts/check-includes.py"
"$ROOT/scripts/check-format.sh"
"$ROOT/scripts/build.sh"
"$ROOT/scripts/fbserver.sh" start
trap '"$ROOT/scripts/fbserver.sh" stop' EXIT
export QT_QPA_PLATFORM=offscreen
export ACESSOS_TEST_SERVER=127.0.0.1
export ACESSOS_SYSDBA_PASSWORD="${ACESSOS_SYSDBA_PASSWORD:-hushvault}"
cd "$BUILD"
ctest --output-on-failure -j "$(nproc)" --timeout 600 "$@"
# Each test binary once more in one process, its tests in random order.
for binary in "$BUILD"/tests/*_tests; do
  echo "Shuffled: ${binary##*/}"
  if [[ ${binary##*/} == mainwin_drag_tests ]]; then  # real drags need an X server
    QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x1024x24" \
      "$binary" --gtest_shuffle --gtest_brief=1
  else
    "$binary" --gtest_shuffle --gtest_brief=1
  fi
done
