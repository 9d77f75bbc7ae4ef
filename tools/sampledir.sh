#!/bin/sh
# Runs the sample directory on a loopback port with its own slapd.
#
#   sampledir.sh start [--tls[=NAMES]] DIR [PORT [LDAPSPORT]]
#                                   create DIR, load the data, start slapd
#   sampledir.sh stop DIR           stop the server started in DIR
#
# start writes DIR/slapd.conf, loads sample/sample.ldif (or the file named by
# SAMPLEDIR_LDIF) with slapadd, starts /usr/sbin/slapd with the stats log in
# DIR/slapd.log, writes DIR/port and DIR/slapd.pid and prints host=, port= and
# base= lines. Without PORT a free port is chosen. Starting again in a DIR
# that already holds a database reuses it (same data, same port when given).
# When SAMPLEDIR_WATCH_PID names a process, the server stops when that
# process ends, so a crashed test leaves no server behind.
#
# --tls makes a throw-away CA and a server certificate for NAMES (comma
# separated host names and IPv4 addresses; 127.0.0.1,localhost when not
# given) in DIR/tls with the openssl command line, unless DIR has them from
# an earlier start. The server then offers StartTLS on PORT and listens for
# ldaps:// on LDAPSPORT as well (a free port unless given), writes
# DIR/ldapsport and also prints ldapsport= and cafile= lines.
set -eu

here=$(cd "$(dirname "$0")/.." && pwd)
conf="$here/sample/sample.conf"
host=127.0.0.1
default_tls_names=127.0.0.1,localhost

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

# Makes DIR/tls/ca.crt and the server's certificate and key for the names.
# The CA's key is removed once it has signed: nothing else is ever signed.
make_certificates() {
    tdir=$1/tls
    [ -f "$tdir/ca.crt" ] && [ -f "$tdir/server.crt" ] && [ -f "$tdir/server.key" ] && return 0
    command -v openssl >/dev/null 2>&1 || fail "--tls needs the openssl command"
    san=""
    for name in $(echo "$2" | tr ',' ' '); do
        case $name in
        *[!0-9.]*) san="${san:+$san,}DNS:$name" ;;
        *) san="${san:+$san,}IP:$name" ;;
        esac
    done
    [ -n "$san" ] || fail "--tls= needs at least one name"
    mkdir -p "$tdir"
    printf 'subjectAltName=%s\nbasicConstraints=critical,CA:FALSE\nkeyUsage=critical,digitalSignature\nextendedKeyUsage=serverAuth\n' \
        "$san" >"$tdir/server.ext"
    if ! (
        umask 077
        openssl req -x509 -new -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -days 30 \
            -subj "/CN=Quor sample CA" -keyout "$tdir/ca.key" -out "$tdir/ca.crt" &&
            openssl req -new -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes \
                -subj "/CN=$(echo "$2" | cut -d, -f1)" -keyout "$tdir/server.key" -out "$tdir/server.csr" &&
            openssl x509 -req -in "$tdir/server.csr" -CA "$tdir/ca.crt" -CAkey "$tdir/ca.key" -days 30 \
                -extfile "$tdir/server.ext" -out "$tdir/server.crt"
    ) >"$tdir/openssl.log" 2>&1; then
        cat "$tdir/openssl.log" >&2
        fail "openssl could not make the certificates"
    fi
    rm -f "$tdir/ca.key" "$tdir/server.csr"
    chmod 644 "$tdir/ca.crt"
}

# The slapd.conf lines of the server's certificate; none without TLS.
tls_config() {
    [ "$2" = 1 ] || return 0
    printf 'TLSCACertificateFile "%s"\nTLSCertificateFile "%s"\nTLSCertificateKeyFile "%s"\n' \
        "$1/tls/ca.crt" "$1/tls/server.crt" "$1/tls/server.key"
}

write_config() {
    dir=$1
    tls=$2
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
$(tls_config "$dir" "$tls")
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

# Starts slapd on the port (and for ldaps:// on the second one, when given);
# 0 when it answers, 2 when a port is taken, 1 otherwise.
# Shell variables are global: this one uses its own names.
launch() {
    ldir=$1
    lport=$2
    lsport=${3:-}
    urls="ldap://$host:$lport/${lsport:+ ldaps://$host:$lsport/}"
    : >>"$ldir/slapd.log"
    mark=$(wc -c <"$ldir/slapd.log")
    /usr/sbin/slapd -f "$ldir/slapd.conf" -h "$urls" -d stats \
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
            if [ -n "$lsport" ]; then echo "$lsport" >"$ldir/ldapsport"; else rm -f "$ldir/ldapsport"; fi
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

# start DIR PORT TLS NAMES LDAPSPORT; TLS is 1 or 0, the ports may be empty.
start() {
    dir=$1
    port=${2:-}
    tls=$3
    sport=${5:-}
    mkdir -p "$dir"
    dir=$(cd "$dir" && pwd)
    if [ -f "$dir/slapd.pid" ] && alive "$(cat "$dir/slapd.pid")"; then
        fail "a server is already running in $dir"
    fi
    if [ "$tls" = 1 ]; then
        make_certificates "$dir" "$4"
    fi
    # The configuration follows this start's choice of TLS; the data stays.
    write_config "$dir" "$tls"
    if [ ! -f "$dir/db/data.mdb" ]; then
        ldif=${SAMPLEDIR_LDIF:-$here/sample/sample.ldif}
        [ -r "$ldif" ] || fail "cannot read $ldif"
        /usr/sbin/slapadd -f "$dir/slapd.conf" -l "$ldif" >"$dir/slapadd.log" 2>&1 \
            || { cat "$dir/slapadd.log" >&2; fail "slapadd failed"; }
    fi
    # Given ports are kept; a free one is chosen anew when a port was taken.
    pinned=0
    if [ -n "$port" ] && { [ "$tls" != 1 ] || [ -n "$sport" ]; }; then
        pinned=1
    fi
    attempts=0
    while :; do
        chosen=${port:-$(random_port)}
        schosen=""
        if [ "$tls" = 1 ]; then
            schosen=${sport:-$(random_port)}
            while [ "$schosen" = "$chosen" ]; do schosen=$(random_port); done
        fi
        status=0
        launch "$dir" "$chosen" "$schosen" || status=$?
        [ $status -eq 0 ] && break
        attempts=$((attempts + 1))
        if [ $status -ne 2 ] || [ $pinned -eq 1 ] || [ $attempts -ge 20 ]; then
            tail -n 20 "$dir/slapd.log" >&2
            fail "slapd did not start on port $chosen"
        fi
    done
    watch "$dir" "$(cat "$dir/slapd.pid")"
    echo "host=$host"
    echo "port=$chosen"
    echo "base="
    if [ "$tls" = 1 ]; then
        echo "ldapsport=$schosen"
        echo "cafile=$dir/tls/ca.crt"
    fi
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
    shift
    tls=0
    names=""
    case "${1:-}" in
    --tls) tls=1 names=$default_tls_names; shift ;;
    --tls=*) tls=1 names=${1#--tls=}; shift ;;
    -*) fail "unknown option $1" ;;
    esac
    [ $# -ge 1 ] || fail "usage: sampledir.sh start [--tls[=NAMES]] DIR [PORT [LDAPSPORT]]"
    start "$1" "${2:-}" "$tls" "$names" "${3:-}"
    ;;
stop)
    [ $# -ge 2 ] || fail "usage: sampledir.sh stop DIR"
    stop "$2"
    ;;
*)
    fail "usage: sampledir.sh start [--tls[=NAMES]] DIR [PORT [LDAPSPORT]] | stop DIR"
    ;;
esac
