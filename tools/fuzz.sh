#!/bin/sh
# Builds the fuzz targets with clang into build-fuzz/ and runs each of them
# for the given seconds (default 300; a second argument fixes the random
# seed and a third ends each run after that many inputs, so that a short run
# tries the same inputs every time on any machine), then runs every kept crash input of
# tests/fuzz/regressions/<target>/ once. New inputs that widen the coverage
# go to build-fuzz/corpus/<target>/, crashes to build-fuzz/crashes/<target>/.
# Fails when a target crashed or a kept input does.
set -e
cd "$(dirname "$0")/.."
seconds="${1:-300}"
seed="${2:-0}"
runs="${3:--1}"
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 -DQUOR_FUZZ=ON >/dev/null
cmake --build build-fuzz
export LC_ALL=C.UTF-8
# As the tests: libldap and libcrypto are opened at their first use, and the
# leak check misreads the thread storage of a library opened that late.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:intercept_tls_get_addr=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
targets="document attribcfg layoutcfg defaultcfg profile connections names charset friendlydn filter filtertext url entryset ldapentry ldif"
failed=""
for t in $targets; do
    corpus="build-fuzz/corpus/$t"
    crashes="build-fuzz/crashes/$t"
    mkdir -p "$corpus" "$crashes"
    seeds=""
    for d in "tests/fuzz/corpus/$t" "build-fuzz/seeds/$t"; do
        [ -d "$d" ] && seeds="$seeds $d"
    done
    echo "fuzz_$t: ${seconds} s"
    # shellcheck disable=SC2086
    if ! build-fuzz/bin/fuzz_$t -max_total_time="$seconds" -seed="$seed" -runs="$runs" -max_len=4096 -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=0 -artifact_prefix="$crashes/" "$corpus" $seeds >"build-fuzz/$t.log" 2>&1; then
        echo "fuzz_$t FAILED: see build-fuzz/$t.log and $crashes/"
        failed="$failed $t"
    fi
done
for dir in tests/fuzz/regressions/*/; do
    [ -d "$dir" ] || continue
    t=$(basename "$dir")
    log="build-fuzz/$t-regressions.log"
    : >"$log"
    echo "fuzz_$t: the kept inputs of $dir"
    for input in $(find "$dir" -type f ! -name '*.md' | sort); do
        mkdir -p "build-fuzz/crashes/$t"
        if ! build-fuzz/bin/fuzz_$t -timeout=10 -rss_limit_mb=2048 -artifact_prefix="build-fuzz/crashes/$t/" "$input" \
            >>"$log" 2>&1; then
            echo "fuzz_$t FAILED on $input: see $log"
            failed="$failed $t:$(basename "$input")"
        fi
    done
done
if [ -n "$failed" ]; then
    echo "Fuzzing failed:$failed"
    exit 1
fi
echo "Fuzzing passed."
