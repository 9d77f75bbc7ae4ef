#!/bin/sh
# Takes docs/screenshot.png: starts the sample directory, runs quor on a
# virtual X display with a demo profile, presses Find for the initial UFN and
# grabs the screen. Needs xvfb, xdotool, x11-apps (xwd) and netpbm.
#
#   sh docs/screenshot.sh [BUILD_DIR]      (default: build)
set -eu

here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$here/build}" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/quor-shot-XXXXXX")

cleanup() {
    sh "$here/tools/sampledir.sh" stop "$work/server" >/dev/null 2>&1 || true
    rm -rf "$work"
}
trap cleanup EXIT INT TERM

port=$(sh "$here/tools/sampledir.sh" start "$work/server" | sed -n 's/^port=//p')

# The program's own files, with an administrator's default.cfg beside them.
mkdir -p "$work/config"
cp "$here"/data/* "$work/config/"
printf 'server=127.0.0.1\ninitUFN=keldorn,tekra,vsk,se\n' >"$work/config/default.cfg"
# The demo profile: the sample directory's port and the window's placement.
printf '[Configuration]\nport=%s\n[Window size]\nRect=0000 0000 0800 0600\n' "$port" >"$work/QUOR.INI"

cat >"$work/run.sh" <<SCRIPT
QUOR_INI="$work/QUOR.INI" QUOR_CONFIG_DIR="$work/config" "$build/bin/quor" &
pid=\$!
xdotool search --sync --name "Quor" >/dev/null
sleep 2
# The Find button of the dialog bar.
xdotool mousemove 47 37 click 1
sleep 3
xwd -root -silent | xwdtopnm 2>/dev/null | pnmtopng >"$here/docs/screenshot.png"
kill \$pid
wait \$pid 2>/dev/null || true
SCRIPT
xvfb-run -a -s "-screen 0 800x600x24" sh "$work/run.sh"
echo "wrote $here/docs/screenshot.png"
