#!/usr/bin/env bash
# Fails when a C++ file of the tree is not as clang-format (.clang-format) writes it; names each one.
# Mend with: clang-format -i FILE
set -euo pipefail
cd "$(dirname "$0")/.."
fmt=$(command -v clang-format || command -v clang-format-14 || true)
[ -n "$fmt" ] || { echo "clang-format is missing (scripts/deps.sh installs it)" >&2; exit 1; }
bad=0
while IFS= read -r -d '' f; do
  if ! "$fmt" --dry-run --Werror "$f" >/dev/null 2>&1; then
    echo "not formatted: $f"
    bad=1
  fi
done < <(if git rev-parse --git-dir >/dev/null 2>&1; then
           git ls-files -z -- '*.cpp' '*.h'   # every folder of the tree, new ones too
         else
           find . -path ./build\* -prune -o -path ./demo -prune -o -type f \( -name '*.cpp' -o -name '*.h' \) -print0
         fi)
exit $bad
