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
# The C library's allocator asks for transparent huge pages where the kernel lends them on request:
# the tests that build texts and tables of hundreds of megabytes at the runtime's limits then fault
# in a page every 2 MB instead of every 4 kB (one suite: 18 CPU-s before, 4 after). Processes built
# with the address sanitizer have their own allocator and are not moved by it.
export GLIBC_TUNABLES="${GLIBC_TUNABLES:+$GLIBC_TUNABLES:}glibc.malloc.hugetlb=1"
ctest --test-dir "$dir" --output-on-failure -j "$(nproc)" "$@"
