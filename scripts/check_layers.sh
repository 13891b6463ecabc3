#!/usr/bin/env bash
# Fails when a folder includes a header of a folder above it (the layers of docs/architecture.md,
# lowest first); names each include. The programs, the tools and the tests may include any.
set -euo pipefail
cd "$(dirname "$0")/.."
layers=(runtime core ui masters billing accounts print select sales returns reports backoffice startup system)
bad=0
for ((i = 0; i < ${#layers[@]}; i++)); do
  dir=${layers[$i]}
  [ -d "$dir" ] || continue
  above=("${layers[@]:$((i + 1))}")
  [ ${#above[@]} -gt 0 ] || continue
  pattern="^[[:space:]]*#[[:space:]]*include[[:space:]]*\"($(IFS='|'; echo "${above[*]}"))/"
  if hits=$(grep -rnE "$pattern" "$dir" --include='*.cpp' --include='*.h'); then
    while IFS= read -r h; do echo "includes a higher layer: $h"; done <<<"$hits"
    bad=1
  fi
done
exit $bad
