#!/bin/sh
# Builds the benchmarks in Release and runs each of them; every ratio is
# measured against its reference in the same run. The window's Browse reads
# its picture back from an X server: a virtual one when xvfb-run is there,
# else the display's; with neither it runs offscreen, where the picture is
# Qt's own copy rather than a screen's.
set -e
cd "$(dirname "$0")/.."
sh tools/install-deps.sh
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUOR_BUILD_BENCH=ON
cmake --build build-bench --target doc_bench file_bench session_bench find_bench window_bench entryview_bench
build-bench/bin/doc_bench
build-bench/bin/file_bench
build-bench/bin/session_bench
build-bench/bin/find_bench
if command -v xvfb-run >/dev/null 2>&1; then
    xvfb-run -a build-bench/bin/window_bench
elif [ -n "${DISPLAY:-}" ]; then
    build-bench/bin/window_bench
else
    QT_QPA_PLATFORM=offscreen build-bench/bin/window_bench
fi
QT_QPA_PLATFORM=offscreen build-bench/bin/entryview_bench
