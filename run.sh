#!/usr/bin/env bash
# Installs what is missing, builds, makes the demo data tree when it is missing and starts kx_a.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh
scripts/build.sh build
if [ -x build/tools/dorvu ]; then
  if [ ! -d demo ]; then
    build/tools/dorvu demo demo
  else
    build/tools/dorvu restructure --root demo/kx --all-firms >/dev/null
  fi
fi
exec tools/launch.sh --build build --drive-c demo --drive-d demo/d --prog demo/kx -- "$@"
