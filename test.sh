#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
# KX_WERROR=ON (as CI sets it) makes compiler warnings errors; KX_LINE_TABLES=OFF (as CI sets
# it) builds the optimised code without line tables.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh
settings=()
for name in KX_WERROR KX_LINE_TABLES; do
  if [ -n "${!name:-}" ]; then settings+=("-D$name=${!name}"); fi
done
scripts/build.sh build "${settings[@]}"
scripts/ctest.sh build
