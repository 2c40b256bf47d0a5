#!/usr/bin/env bash
# Formats every C++ file under version control with the project's
# .clang-format. With --check it changes nothing and fails, naming the files,
# when one of them is not formatted.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files '*.cpp' '*.h')
if [ "${1:-}" = "--check" ]; then
  unformatted=$(clang-format --dry-run "${files[@]}" 2>&1 | sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: warning: code should be clang-formatted.*/\1/p' | sort -u)
  if [ -n "$unformatted" ]; then
    echo "$unformatted" | sed 's/^/not formatted: /'
    echo "scripts/format.sh formats them" >&2
    exit 1
  fi
else
  clang-format -i "${files[@]}"
fi
