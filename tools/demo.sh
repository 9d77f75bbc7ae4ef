#!/bin/sh
# Opens Quor on the sample directory:
#   sh tools/demo.sh
# Installs what is missing, builds Quor, starts the sample directory on a
# free loopback port in a temporary directory and opens Quor on it with a
# demo profile of its own (the user's QUOR.INI is never touched). Without a
# display it only shows how to reach the directory, until Ctrl-C.
#
#   sh tools/demo.sh --check
# Runs the demo as above in an X server of its own (Xvfb; the machine needs
# no display) and uses it as a user would, with xdotool: Enter in the UFN
# box, a wait until the Find has added the entry, Ctrl+Q and No to saving.
# It fails, naming the step, when a step does not happen in time, when the
# demo does not end with status 0 or when the directory server still runs;
# it leaves nothing running.
set -eu

here=$(cd "$(dirname "$0")/.." && pwd)
conf="$here/sample/sample.conf"
demo_dir=""
# The name the demo offers, and the entry a Find of it reads.
demo_ufn=keldorn,tekra,vsk,se
demo_entry="cn=Erik Keldorn,ou=Tekra,o=VSK,c=SE"

conf_value() {
    sed -n "s/^[[:space:]]*$1[[:space:]]*=[[:space:]]*//p" "$conf" | sed 's/[[:space:]]*$//' | head -n 1
}

install_deps() {
    sh "$here/tools/install-deps.sh"
}

cleanup() {
    trap - EXIT INT TERM
    if [ -n "$demo_dir" ]; then
        sh "$here/tools/sampledir.sh" stop "$demo_dir/server" || true
        rm -rf "$demo_dir"
    fi
}

build_quor() {
    cmake -S "$here" -B "$here/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUOR_BUILD_TESTS=OFF >/dev/null
    cmake --build "$here/build" --target quor
}

# Starts the sample directory, with TLS; sets host, port, ldapsport and cafile.
start_directory() {
    demo_dir=$(mktemp -d "${TMPDIR:-/tmp}/quor-demo-XXXXXX")
    SAMPLEDIR_WATCH_PID=$$ sh "$here/tools/sampledir.sh" start --tls "$demo_dir/server" >"$demo_dir/start.out"
    host=$(sed -n 's/^host=//p' "$demo_dir/start.out")
    port=$(sed -n 's/^port=//p' "$demo_dir/start.out")
    ldapsport=$(sed -n 's/^ldapsport=//p' "$demo_dir/start.out")
    cafile=$(sed -n 's/^cafile=//p' "$demo_dir/start.out")
}

show_directory() {
    binddn=$(conf_value binddn)
    cat <<EOF

The sample directory is running.
  host:      $host
  port:      $port
  base:      "" (the root; the countries c=SE and c=GB sit directly below it)
  bind as:   $binddn
  password:  the "password=" line of $conf
  try:       ldapsearch -x -H ldap://$host:$port/ -b "" -s one "(objectClass=*)" dn
  TLS:       StartTLS on port $port, LDAPS on port $ldapsport, CA file $cafile
             (Configure Server: Security and CA file)
  find:      $demo_ufn
  log:       $demo_dir/server/slapd.log

Closing Quor stops the directory (without a display: press Ctrl-C).
EOF
}

wait_for_interrupt() {
    while kill -0 "$(cat "$demo_dir/server/slapd.pid")" 2>/dev/null; do
        sleep 1
    done
    echo "The directory server stopped." >&2
}

# The program's own files with an administrator's default.cfg naming the
# sample server and a name to find, and a demo profile holding its port.
write_demo_config() {
    mkdir -p "$demo_dir/config"
    # What the build puts beside the program: data/ also holds the folder of
    # the desktop files.
    cp "$here"/data/*.cfg "$here/data/quor-help.html" "$demo_dir/config/"
    printf 'server=%s\ninitUFN=%s\n' "$host" "$demo_ufn" >"$demo_dir/config/default.cfg"
    printf '[Configuration]\nport=%s\n' "$port" >"$demo_dir/QUOR.INI"
}

open_quor() {
    echo "Opening Quor on the sample directory; press Find."
    QUOR_INI="$demo_dir/QUOR.INI" QUOR_CONFIG_DIR="$demo_dir/config" "$here/build/bin/quor"
}

main() {
    install_deps
    build_quor
    trap cleanup EXIT
    trap 'exit 130' INT TERM
    start_directory
    show_directory
    if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
        write_demo_config
        open_quor
    else
        echo "There is no display to open Quor on." >&2
        wait_for_interrupt
    fi
}

# The check. Shell variables are global: the check's own start with check_.
check_dir=""
check_step="preparing"
check_xvfb=""
check_demo=""
check_quor=""
check_slapd=""

check_fail() {
    echo "demo check: $check_step: $*" >&2
    exit 1
}

# True while the process lives (a zombie counts as gone).
alive() {
    [ -n "$1" ] && kill -0 "$1" 2>/dev/null || return 1
    state=$(sed -n 's/^State:[[:space:]]*\([A-Z]\).*/\1/p' "/proc/$1/status" 2>/dev/null || true)
    [ "$state" != "Z" ]
}

# Waits up to $2 seconds while the process lives; false when it still does.
wait_gone() {
    gone_limit=$(($(date +%s) + $2))
    while alive "$1"; do
        [ "$(date +%s)" -lt "$gone_limit" ] || return 1
        sleep 0.1
    done
}

# Sets demo_status to the demo's exit status, once it has ended.
reap_demo() {
    demo_status=0
    wait "$check_demo" || demo_status=$?
    check_demo=""
}

# Runs the command until it succeeds; the step fails after $1 seconds, and
# at once when the demo, once started, ends first.
await() {
    await_seconds=$1
    shift
    await_limit=$(($(date +%s) + await_seconds))
    until "$@"; do
        if [ -n "$check_demo" ] && ! alive "$check_demo"; then
            reap_demo
            check_fail "the demo ended first, with status $demo_status"
        fi
        [ "$(date +%s)" -lt "$await_limit" ] || check_fail "not within $await_seconds s"
        sleep 0.1
    done
}

xdo() {
    DISPLAY=$check_display xdotool "$@"
}

# Sets check_window to a visible window whose title matches the pattern.
# (Quor also has hidden windows, one of them titled "Quor".)
find_window() {
    check_window=$(xdo search --onlyvisible --name "$1" 2>/dev/null | head -n 1)
    [ -n "$check_window" ]
}

main_title_is() {
    [ "$(xdo getwindowname "$check_main" 2>/dev/null)" = "$1" ]
}

display_ready() {
    alive "$check_xvfb" || check_fail "Xvfb ended: $(cat "$check_dir/xvfb.log")"
    [ -s "$check_dir/display" ]
}

# Quor's X server, on the first free display: Xvfb writes its number once it
# takes connections.
start_xserver() {
    check_step="starting Xvfb"
    Xvfb -displayfd 3 -nolisten tcp -screen 0 1280x1024x24 3>"$check_dir/display" \
        >"$check_dir/xvfb.log" 2>&1 </dev/null &
    check_xvfb=$!
    await 20 display_ready
    check_display=:$(tr -d '[:space:]' <"$check_dir/display")
}

# The demo's server folder: the demo makes its temporary directory in
# check_dir.
server_dir() {
    for dir in "$check_dir"/quor-demo-*/server; do
        if [ -f "$dir/slapd.pid" ]; then
            echo "$dir"
            return 0
        fi
    done
    return 1
}

# Leaves nothing running: without its X server Quor ends, and then the
# demo's own clean-up stops the directory.
check_cleanup() {
    check_status=$?
    trap - EXIT INT TERM
    if [ -z "$check_slapd" ] && [ -n "$check_dir" ] && server=$(server_dir); then
        check_slapd=$(cat "$server/slapd.pid")
    fi
    if alive "$check_xvfb"; then
        kill -TERM "$check_xvfb" 2>/dev/null || true
        wait_gone "$check_xvfb" 5 || kill -KILL "$check_xvfb" 2>/dev/null || true
    fi
    if alive "$check_demo" && ! wait_gone "$check_demo" 15; then
        # A Quor that took no notice of its X server going away.
        for pid in $(ps -o pid= --ppid "$check_demo" 2>/dev/null); do
            kill -KILL "$pid" 2>/dev/null || true
        done
        wait_gone "$check_demo" 15 || kill -KILL "$check_demo" 2>/dev/null || true
    fi
    for pid in "$check_quor" "$check_slapd"; do
        if alive "$pid"; then
            kill -TERM "$pid" 2>/dev/null || true
            wait_gone "$pid" 10 || kill -KILL "$pid" 2>/dev/null || true
        fi
    done
    [ -z "$check_dir" ] || rm -rf "$check_dir"
    exit "$check_status"
}

check() {
    # The check needs Xvfb and xdotool from the install step. Installed and
    # built first, so that the deadlines below time Quor, not the compiler;
    # the demo's own steps then have nothing to do.
    install_deps
    build_quor
    trap check_cleanup EXIT
    trap 'exit 130' INT TERM
    check_dir=$(mktemp -d "${TMPDIR:-/tmp}/quor-check-XXXXXX")
    start_xserver

    check_step="starting the demo"
    TMPDIR=$check_dir DISPLAY=$check_display WAYLAND_DISPLAY="" QT_QPA_PLATFORM=xcb sh "$here/tools/demo.sh" &
    check_demo=$!

    check_step="step 1, the main window"
    await 60 find_window '^Untitled - Quor - 127\.0\.0\.1$'
    check_main=$check_window
    check_quor=$(xdo getwindowpid "$check_main" 2>/dev/null || true)
    server=$(server_dir) || check_fail "the demo's directory has no slapd.pid"
    check_slapd=$(cat "$server/slapd.pid")

    check_step="step 2, Enter in the UFN box"
    xdo windowfocus --sync "$check_main" || check_fail "xdotool could not focus the main window"
    xdo key Return || check_fail "xdotool could not press Enter"

    check_step="step 3, the Find of $demo_ufn"
    await 30 main_title_is 'Untitled* - Quor - 127.0.0.1'
    grep -q "SRCH base=\"$demo_entry\"" "$server/slapd.log" ||
        check_fail "the directory's log shows no read of $demo_entry"

    check_step="step 4, Ctrl+Q and No to saving"
    xdo key ctrl+q || check_fail "xdotool could not press Ctrl+Q"
    await 20 find_window '^Quor$'
    xdo windowfocus --sync "$check_window" || check_fail "xdotool could not focus the question"
    xdo key n || check_fail "xdotool could not press N"

    check_step="step 5, the end of the demo"
    if [ -n "$check_quor" ]; then
        wait_gone "$check_quor" 20 || check_fail "Quor did not exit within 20 s"
    fi
    wait_gone "$check_demo" 30 || check_fail "the demo did not end within 30 s of Quor"
    reap_demo
    [ "$demo_status" -eq 0 ] || check_fail "the demo ended with status $demo_status"
    ! alive "$check_slapd" || check_fail "the directory server (pid $check_slapd) still runs"
    echo "demo check: passed: Find of $demo_ufn, Ctrl+Q, No; the demo ended with status 0 and stopped the directory"
}

case "${1:-}" in
"") main ;;
--check) check ;;
*)
    echo "usage: sh tools/demo.sh [--check]" >&2
    exit 2
    ;;
esac
