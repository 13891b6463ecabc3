#!/usr/bin/env bash
# Builds the fuzzing harness with clang (ASan + UBSan + libFuzzer) in the folder given and runs each
# target for a bounded time from the seed corpus in fuzz/corpus. Fails on any finding (a crash, a
# sanitizer report, a hang, a leak); the inputs found stay in that folder.
#   fuzz/run.sh BUILD_DIR [SECONDS_TABLES] [SECONDS_EXPR]
set -euo pipefail
src="$(cd "$(dirname "$0")" && pwd)"
out="${1:?build folder}"
t_tables="${2:-20}"
t_expr="${3:-10}"
cxx="$(command -v clang++-14 || command -v clang++ || true)"
if [ -z "$cxx" ]; then
    echo "clang++ is missing (scripts/deps.sh installs clang-14 and libclang-rt-14-dev)" >&2
    exit 1
fi
launcher=()
if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
cmake -S "$src" -B "$out" -G Ninja -DCMAKE_CXX_COMPILER="$cxx" "${launcher[@]}" >/dev/null
cmake --build "$out" -j4 >/dev/null
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
passed=0 failed=0
run() {
    local name="$1" secs="$2" max_len="$3"
    local work="$out/work-$name" crashes="$out/findings-$name"
    mkdir -p "$work" "$crashes"
    if "$out/$name" -max_total_time="$secs" -timeout=10 -rss_limit_mb=2048 -max_len="$max_len" \
        -print_final_stats=1 -artifact_prefix="$crashes/" "$work" "$src/corpus/${name#fuzz_}" \
        >"$out/$name.log" 2>&1; then
        passed=$((passed + 1))
        echo "$name: no findings in ${secs}s ($(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$out/$name.log" | grep -o '[0-9]*$') runs)"
    else
        failed=$((failed + 1))
        echo "$name: FINDING (see $out/$name.log and $crashes)"
        grep -E 'ERROR|SUMMARY|runtime error|#[0-9]+ ' "$out/$name.log" | head -40
    fi
}
run fuzz_tables "$t_tables" 16384
run fuzz_expr "$t_expr" 4096
echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
