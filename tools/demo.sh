#!/bin/sh
# Opens Quor on the sample directory:
#   sh tools/demo.sh
# Installs what is missing, builds Quor, starts the sample directory on a
# free loopback port in a temporary directory and opens Quor on it with a
# demo profile of its own (the user's QUOR.INI is never touched). Without a
# display it only shows how to reach the directory, until Ctrl-C.
set -eu

here=$(cd "$(dirname "$0")/.." && pwd)
conf="$here/sample/sample.conf"
demo_dir=""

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
  find:      keldorn,tekra,vsk,se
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
    cp "$here"/data/* "$demo_dir/config/"
    printf 'server=%s\ninitUFN=keldorn,tekra,vsk,se\n' "$host" >"$demo_dir/config/default.cfg"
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

main "$@"
