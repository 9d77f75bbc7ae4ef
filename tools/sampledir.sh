#!/bin/sh
# Runs the sample directory on a loopback port with its own slapd.
#
#   sampledir.sh start DIR [PORT]   create DIR, load the data, start slapd
#   sampledir.sh stop DIR           stop the server started in DIR
#
# start writes DIR/slapd.conf, loads sample/sample.ldif (or the file named by
# SAMPLEDIR_LDIF) with slapadd, starts /usr/sbin/slapd with the stats log in
# DIR/slapd.log, writes DIR/port and DIR/slapd.pid and prints host=, port= and
# base= lines. Without PORT a free port is chosen. Starting again in a DIR
# that already holds a database reuses it (same data, same port when given).
# When SAMPLEDIR_WATCH_PID names a process, the server stops when that
# process ends, so a crashed test leaves no server behind.
set -eu

here=$(cd "$(dirname "$0")/.." && pwd)
conf="$here/sample/sample.conf"
host=127.0.0.1

fail() {
    echo "sampledir: $*" >&2
    exit 1
}

# The value of a key=value line of sample.conf, blanks around it trimmed.
conf_value() {
    sed -n "s/^[[:space:]]*$1[[:space:]]*=[[:space:]]*//p" "$conf" | sed 's/[[:space:]]*$//' | head -n 1
}

# True while the process lives (a zombie counts as gone).
alive() {
    [ -n "$1" ] && kill -0 "$1" 2>/dev/null || return 1
    state=$(sed -n 's/^State:[[:space:]]*\([A-Z]\).*/\1/p' "/proc/$1/status" 2>/dev/null || true)
    [ "$state" != "Z" ]
}

# Waits up to $2 tenths of a second while the process lives.
wait_gone() {
    wtries=0
    while alive "$1" && [ $wtries -lt "$2" ]; do
        sleep 0.1
        wtries=$((wtries + 1))
    done
}

answers() {
    LDAPNOINIT=1 ldapsearch -x -H "ldap://$host:$1/" -b "" -s base -LLL "(objectClass=*)" 1.1 \
        >/dev/null 2>&1
}

random_port() {
    # Below the kernel's ephemeral range, so outgoing connections do not take it.
    echo $(( $(od -An -N2 -tu2 /dev/urandom | tr -d ' ') % 22000 + 10000 ))
}

write_config() {
    dir=$1
    binddn=$(conf_value binddn)
    password=$(conf_value password)
    [ -n "$binddn" ] && [ -n "$password" ] || fail "binddn and password must be set in $conf"
    secret="$dir/.secret"
    (umask 077 && printf '%s' "$password" >"$secret")
    hash=$(/usr/sbin/slappasswd -T "$secret")
    rm -f "$secret"
    mkdir -p "$dir/db"
    (umask 077 && cat >"$dir/slapd.conf" <<EOF
include /etc/ldap/schema/core.schema
include /etc/ldap/schema/cosine.schema
include /etc/ldap/schema/inetorgperson.schema
argsfile "$dir/slapd.args"
modulepath /usr/lib/ldap
moduleload back_mdb
# The client sets its own size limit.
sizelimit unlimited
timelimit unlimited

database mdb
suffix ""
rootdn "$binddn"
rootpw $hash
directory "$dir/db"
maxsize 1073741824
# The bind identity is the rootdn and may write everything.
access to attrs=userPassword
    by anonymous auth
    by * none
access to *
    by * read
EOF
    )
}

# Starts slapd on the port; 0 when it answers, 2 when the port is taken, 1 otherwise.
# Shell variables are global: this one uses its own names.
launch() {
    ldir=$1
    lport=$2
    : >>"$ldir/slapd.log"
    mark=$(wc -c <"$ldir/slapd.log")
    /usr/sbin/slapd -f "$ldir/slapd.conf" -h "ldap://$host:$lport/" -d stats \
        >>"$ldir/slapd.log" 2>&1 </dev/null &
    lpid=$!
    tries=0
    while [ $tries -lt 150 ]; do
        if ! alive "$lpid"; then
            if tail -c +"$((mark + 1))" "$ldir/slapd.log" | grep -q "Address already in use"; then
                return 2
            fi
            return 1
        fi
        # Another server may hold the port until ours has failed to bind it.
        if tail -c +"$((mark + 1))" "$ldir/slapd.log" | grep -q "slapd starting" && answers "$lport"; then
            echo "$lpid" >"$ldir/slapd.pid"
            echo "$lport" >"$ldir/port"
            return 0
        fi
        sleep 0.1
        tries=$((tries + 1))
    done
    kill -KILL "$lpid" 2>/dev/null || true
    return 1
}

watch() {
    dir=$1
    pid=$2
    watched=${SAMPLEDIR_WATCH_PID:-}
    [ -n "$watched" ] || return 0
    (
        while alive "$watched" && alive "$pid"; do sleep 1; done
        if alive "$pid"; then kill -TERM "$pid" 2>/dev/null; kill -CONT "$pid" 2>/dev/null; fi
    ) >/dev/null 2>&1 </dev/null &
    echo $! >"$dir/watch.pid"
}

start() {
    dir=$1
    port=${2:-}
    mkdir -p "$dir"
    dir=$(cd "$dir" && pwd)
    if [ -f "$dir/slapd.pid" ] && alive "$(cat "$dir/slapd.pid")"; then
        fail "a server is already running in $dir"
    fi
    if [ ! -f "$dir/db/data.mdb" ]; then
        ldif=${SAMPLEDIR_LDIF:-$here/sample/sample.ldif}
        [ -r "$ldif" ] || fail "cannot read $ldif"
        write_config "$dir"
        /usr/sbin/slapadd -f "$dir/slapd.conf" -l "$ldif" >"$dir/slapadd.log" 2>&1 \
            || { cat "$dir/slapadd.log" >&2; fail "slapadd failed"; }
    fi
    attempts=0
    while :; do
        chosen=${port:-$(random_port)}
        status=0
        launch "$dir" "$chosen" || status=$?
        [ $status -eq 0 ] && break
        attempts=$((attempts + 1))
        if [ $status -ne 2 ] || [ -n "$port" ] || [ $attempts -ge 20 ]; then
            tail -n 20 "$dir/slapd.log" >&2
            fail "slapd did not start on port $chosen"
        fi
    done
    watch "$dir" "$(cat "$dir/slapd.pid")"
    echo "host=$host"
    echo "port=$chosen"
    echo "base="
}

stop() {
    dir=$1
    [ -f "$dir/watch.pid" ] && kill "$(cat "$dir/watch.pid")" 2>/dev/null || true
    rm -f "$dir/watch.pid"
    [ -f "$dir/slapd.pid" ] || return 0
    pid=$(cat "$dir/slapd.pid")
    if alive "$pid"; then
        kill -TERM "$pid" 2>/dev/null || true
        # A paused server handles the signal only when it runs again.
        kill -CONT "$pid" 2>/dev/null || true
        wait_gone "$pid" 100
        if alive "$pid"; then
            kill -KILL "$pid" 2>/dev/null || true
            wait_gone "$pid" 50
        fi
    fi
    alive "$pid" && fail "slapd $pid did not stop"
    rm -f "$dir/slapd.pid"
}

case "${1:-}" in
start)
    [ $# -ge 2 ] || fail "usage: sampledir.sh start DIR [PORT]"
    start "$2" "${3:-}"
    ;;
stop)
    [ $# -ge 2 ] || fail "usage: sampledir.sh stop DIR"
    stop "$2"
    ;;
*)
    fail "usage: sampledir.sh start DIR [PORT] | stop DIR"
    ;;
esac
