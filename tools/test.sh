#!/bin/sh
# Installs what is missing, builds with the sanitizers and runs every test,
# then the demo as a user runs it (its check mode), then every fuzz target
# for a few seconds and every kept crash input.
set -e
cd "$(dirname "$0")/.."
sh tools/install-deps.sh
cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUOR_SANITIZE=ON -DQUOR_WERROR=ON
cmake --build build-test
ctest --test-dir build-test --output-on-failure -j"$(nproc)"
sh tools/demo.sh --check
sh tools/fuzz.sh 60 1 10000
