#!/usr/bin/env bash
# Fails when a C++ file of the tree is not as clang-format (.clang-format) writes it; names each one.
# Mend with: clang-format -i FILE
set -euo pipefail
cd "$(dirname "$0")/.."
fmt=$(command -v clang-format || command -v clang-format-14 || true)
[ -n "$fmt" ] || { echo "clang-format is missing (scripts/deps.sh installs it)" >&2; exit 1; }
# Batches of files on every core; clang-format names each place that differs ("FILE:LINE:COL:
# error: code should be clang-formatted"), and each such file is named once.
out=$(if git rev-parse --git-dir >/dev/null 2>&1; then
        git ls-files -z -- '*.cpp' '*.h'   # every folder of the tree, new ones too
      else
        find . -path ./build\* -prune -o -path ./demo -prune -o -type f \( -name '*.cpp' -o -name '*.h' \) -print0
      fi | xargs -0 -r -n 40 -P "$(nproc)" "$fmt" --dry-run --Werror 2>&1 || true)
bad=$(printf '%s\n' "$out" | sed -n 's/^\(.*\):[0-9]*:[0-9]*: error: code should be clang-formatted.*/\1/p' | sort -u)
if [ -n "$bad" ]; then
  printf 'not formatted: %s\n' $bad
  exit 1
fi
if printf '%s\n' "$out" | grep -q .; then
  printf '%s\n' "$out" >&2   # clang-format failed otherwise (a file it cannot read...)
  exit 1
fi
