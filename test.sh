#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
# KX_WERROR=ON (as CI sets it) makes compiler warnings errors.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh
if [ -n "${KX_WERROR:-}" ]; then
  scripts/build.sh build "-DKX_WERROR=${KX_WERROR}"
else
  scripts/build.sh build
fi
scripts/ctest.sh build
