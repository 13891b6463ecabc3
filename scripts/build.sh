#!/usr/bin/env bash
# Configures and builds into build/ (or the folder given as $1); further arguments are CMake
# settings (-DNAME=VALUE), applied also to a folder configured before.
set -euo pipefail
dir=${1:-build}
shift || true
if [ ! -f "$dir/build.ninja" ] || [ $# -gt 0 ]; then
  cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
fi
cmake --build "$dir"
