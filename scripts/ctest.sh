#!/usr/bin/env bash
# Runs every test of a build folder (further arguments go to ctest). The tests' own files go to a
# fresh folder on the memory file system when it has room: their many commits then ask no disk to
# sync, which on a shared disk takes most of the tests' time, while every sync call still runs.
#   scripts/ctest.sh BUILD_DIR [CTEST ARGS...]
set -euo pipefail
dir="${1:?build folder}"
shift
shm=/dev/shm
if [ -z "${KX_TEST_ON_DISK:-}" ] && [ -d "$shm" ] && [ -w "$shm" ] &&
   [ "$(df -Pk "$shm" | awk 'NR == 2 { print $4 }')" -gt 2097152 ]; then
  tmp="$(mktemp -d "$shm/kx-tests.XXXXXX")"
  trap 'rm -rf "$tmp"' EXIT
  export TMPDIR="$tmp"
fi
ctest --test-dir "$dir" --output-on-failure -j "$(nproc)" "$@"
