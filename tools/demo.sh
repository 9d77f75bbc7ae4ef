#!/bin/sh
# Runs the sample directory for a demonstration until Ctrl-C:
#   sh tools/demo.sh
# Installs what is missing, starts the sample directory on a free loopback
# port in a temporary directory and shows how to reach it.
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

# Starts the sample directory; sets host and port.
start_directory() {
    demo_dir=$(mktemp -d "${TMPDIR:-/tmp}/quor-demo-XXXXXX")
    SAMPLEDIR_WATCH_PID=$$ sh "$here/tools/sampledir.sh" start "$demo_dir/server" >"$demo_dir/start.out"
    host=$(sed -n 's/^host=//p' "$demo_dir/start.out")
    port=$(sed -n 's/^port=//p' "$demo_dir/start.out")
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
  find:      keldorn,tekra,vsk,se
  log:       $demo_dir/server/slapd.log

Press Ctrl-C to stop.
EOF
}

wait_for_interrupt() {
    while kill -0 "$(cat "$demo_dir/server/slapd.pid")" 2>/dev/null; do
        sleep 1
    done
    echo "The directory server stopped." >&2
}

main() {
    install_deps
    trap cleanup EXIT
    trap 'exit 130' INT TERM
    start_directory
    show_directory
    wait_for_interrupt
}

main "$@"
