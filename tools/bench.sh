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
cmake --build build-bench --target doc_bench file_bench session_bench find_bench window_bench entryview_bench startup_bench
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
# Start-up needs a real X server to read the window back from; also on two
# of the cores this script may use.
if command -v xvfb-run >/dev/null 2>&1; then
    xvfb-run -a -s "-screen 0 1280x900x24" build-bench/bin/startup_bench
    two=$(taskset -pc $$ | sed 's/.*: //' | tr ',' '\n' \
        | awk -F- '{ for (i = $1; i <= (NF > 1 ? $2 : $1); i++) print i }' | head -n 2 | paste -sd, -)
    taskset -c "$two" xvfb-run -a -s "-screen 0 1280x900x24" build-bench/bin/startup_bench
else
    echo "startup_bench skipped: it needs xvfb-run"
fi
