#!/usr/bin/env bash
# Installs what is missing, builds, makes the demo data tree when it is missing and starts kx_a.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh
scripts/build.sh build
if [ -x build/tools/dorvu ] && [ ! -d demo ]; then
  build/tools/dorvu demo demo
fi
exec build/programs/kx_a "$@"
