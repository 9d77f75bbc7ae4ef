#!/bin/sh
# Builds the screenshot program and takes the documentation's pictures into
# FOLDER (default docs/): screenshot.png (the window after a Find, shown by
# the README), edit-form.png, listview.png, entryview.png and messageview.png.
# The window runs offscreen against its own sample directory.
#
#   sh tools/screenshots.sh [FOLDER]
set -e
here=$(cd "$(dirname "$0")/.." && pwd)
folder=${1:-$here/docs}
cd "$here"
sh tools/install-deps.sh
cmake -S . -B build-shots -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUOR_BUILD_TESTS=ON >/dev/null
cmake --build build-shots --target quor_screenshots
QT_QPA_PLATFORM=offscreen build-shots/bin/quor_screenshots "$folder"
