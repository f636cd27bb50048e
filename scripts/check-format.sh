#!/usr/bin/env bash
# Fails when a tracked C++ file differs from what clang-format makes of it with the
# repository's .clang-format, and lists those files.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files '*.cpp' '*.h')
report="$(clang-format --dry-run --Werror "${files[@]}" 2>&1 || true)"
mapfile -t unformatted < <(grep -oE '^[^:[:space:]]+\.(cpp|h):[0-9]+:[0-9]+: error' <<<"$report" |
  cut -d: -f1 | sort -u)
if ((${#unformatted[@]})); then
  echo "Not formatted with clang-format (run clang-format -i on them):" >&2
  printf '  %s\n' "${unformatted[@]}" >&2
  exit 1
elif [[ -n "$report" ]]; then
  echo "$report" >&2  # clang-format itself failed
  exit 1
fi
