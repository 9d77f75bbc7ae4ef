#!/bin/sh
# Runs the sample directory, or a directory laid out as deployed, on a
# loopback port with its own slapd.
#
#   sampledir.sh start [--layout=LAYOUT] [--tls[=NAMES]] DIR [PORT [LDAPSPORT]]
#                                   create DIR, load the data, start slapd
#   sampledir.sh stop DIR           stop the server started in DIR
#
# start writes DIR/slapd.conf, loads the layout's data with slapadd, starts
# /usr/sbin/slapd with the stats log in DIR/slapd.log, writes DIR/port and
# DIR/slapd.pid and prints host=, port= and base= lines. Without PORT a free
# port is chosen. Starting again in a DIR that already holds a database
# reuses it (same data, same port when given).
#
# The layouts:
#   sample           (the default) sample/sample.ldif, or the file named by
#                    SAMPLEDIR_LDIF, in one database with the suffix "" and no
#                    size limit; the bind identity of sample/sample.conf is
#                    the rootdn. Prints base=.
#   deployed         as a server is set up in practice: the suffixes
#                    dc=example,dc=org (sample/deployed.ldif and 2,000 people
#                    in ou=Staff from sample/deployed-staff.awk) and
#                    dc=example,dc=com (sample/deployed-com.ldif) in two
#                    databases, slapd's default size limit of 500 entries,
#                    which a paged search may go past. The bind identity of
#                    sample/deployed.conf is an entry of the data, bound by
#                    the limits like everyone. Prints base=dc=example,dc=org.
#   deployed-strict  the same data; the limit binds paged searches too.
#                    In both, SAMPLEDIR_LDIF may name more entries for
#                    dc=example,dc=org (for example generated ones for
#                    benchmarks), loaded after that suffix's own.
# deployed and deployed-strict may take turns in one DIR (DIR/layout names
# the layout that loaded it); the sample's data and theirs may not.
#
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
script=sampledir
. "$here/tools/sampledir-common.sh"
layout=sample
default_tls_names=127.0.0.1,localhost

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

# The family of data a layout loads: the deployed layouts share theirs.
data_of() {
    case $1 in
    sample) echo sample ;;
    *) echo deployed ;;
    esac
}

# The lines of slapd.conf that every layout shares.
config_head() {
    cat <<EOF
include /etc/ldap/schema/core.schema
include /etc/ldap/schema/cosine.schema
include /etc/ldap/schema/inetorgperson.schema
argsfile "$1/slapd.args"
modulepath /usr/lib/ldap
moduleload back_mdb
$(tls_config "$1" "$2")
EOF
}

sample_config() {
    dir=$1
    binddn=$(conf_value binddn)
    [ -n "$binddn" ] || fail "binddn must be set in $conf"
    hash=$(password_hash "$dir")
    cat <<EOF
$(config_head "$dir" "$2")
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
}

# One database of a deployed layout: suffix, directory, limits.
deployed_database() {
    cat <<EOF

database mdb
suffix "$1"
directory "$2"
maxsize 1073741824
index objectClass eq
index cn,sn,givenName,uid,mail eq,sub
limits * $3
access to attrs=userPassword
    by anonymous auth
    by * none
access to *
    by dn.exact="$binddn" write
    by * read
EOF
}

deployed_config() {
    dir=$1
    binddn=$(conf_value binddn)
    [ -n "$binddn" ] || fail "binddn must be set in $conf"
    # slapd's default: 500 entries, soft and hard. A paged search counts
    # against the hard limit unless size.prtotal says otherwise.
    limits="size.soft=500 size.hard=500 size.prtotal=unlimited"
    [ "$layout" = deployed-strict ] && limits="size.soft=500 size.hard=500 size.prtotal=hard"
    cat <<EOF
$(config_head "$dir" "$2")
sizelimit 500
timelimit 3600
$(deployed_database "dc=example,dc=org" "$dir/db" "$limits")
$(deployed_database "dc=example,dc=com" "$dir/db-com" "$limits")
EOF
}

write_config() {
    mkdir -p "$1/db"
    [ "$layout" = sample ] || mkdir -p "$1/db-com"
    # Written in one piece, so that a failed check leaves no half a file.
    if [ "$layout" = sample ]; then
        text=$(sample_config "$1" "$2")
    else
        text=$(deployed_config "$1" "$2")
    fi
    (umask 077 && printf '%s\n' "$text" >"$1/slapd.conf")
}

# Loads the LDIF file $3 into the database of suffix $2 with slapadd; its
# output goes to DIR/slapadd.log. Quick mode is ten times faster for the
# 2,000 people; it still refuses a duplicate name, and a failed load is
# removed as a whole.
slapadd_into() {
    /usr/sbin/slapadd -q -f "$1/slapd.conf" -b "$2" -l "$3" >>"$1/slapadd.log" 2>&1 \
        || { cat "$1/slapadd.log" >&2; return 1; }
}

load_data() {
    dir=$1
    : >"$dir/slapadd.log"
    if [ "$layout" = sample ]; then
        ldif=${SAMPLEDIR_LDIF:-$here/sample/sample.ldif}
        [ -r "$ldif" ] || fail "cannot read $ldif"
        /usr/sbin/slapadd -f "$dir/slapd.conf" -l "$ldif" >"$dir/slapadd.log" 2>&1 \
            || { cat "$dir/slapadd.log" >&2; fail "slapadd failed"; }
    else
        binddn=$(conf_value binddn)
        hash=$(password_hash "$dir")
        org="$dir/deployed-org.ldif"
        # A load that fails leaves no database, so that the next start tries again.
        if ! (umask 077 && deployed_org_ldif "$hash" >"$org") ||
            ! slapadd_into "$dir" "dc=example,dc=org" "$org" ||
            { [ -n "${SAMPLEDIR_LDIF:-}" ] && ! slapadd_into "$dir" "dc=example,dc=org" "$SAMPLEDIR_LDIF"; } ||
            ! slapadd_into "$dir" "dc=example,dc=com" "$here/sample/deployed-com.ldif"; then
            rm -rf "$org" "$dir/db" "$dir/db-com"
            fail "loading the $layout layout failed (the binddn of $conf must name an entry of sample/deployed.ldif)"
        fi
        rm -f "$org"
    fi
    echo "$layout" >"$dir/layout"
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
    lstatus=0
    await_server "$lpid" "$lport" 150 slapd_started || lstatus=$?
    if [ $lstatus -eq 2 ]; then
        tail -c +"$((mark + 1))" "$ldir/slapd.log" | grep -q "Address already in use" && return 2
        return 1
    fi
    [ $lstatus -eq 0 ] || return 1
    echo "$lpid" >"$ldir/slapd.pid"
    echo "$lport" >"$ldir/port"
    if [ -n "$lsport" ]; then echo "$lsport" >"$ldir/ldapsport"; else rm -f "$ldir/ldapsport"; fi
}

# The answer on the port is ours when our log says that slapd started.
slapd_started() {
    tail -c +"$((mark + 1))" "$ldir/slapd.log" | grep -q "slapd starting"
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
    if [ -f "$dir/db/data.mdb" ]; then
        # A DIR from before layouts were recorded holds the sample.
        held=sample
        [ -f "$dir/layout" ] && held=$(cat "$dir/layout")
        [ "$(data_of "$held")" = "$(data_of "$layout")" ] ||
            fail "$dir holds the data of the $held layout, not of $layout"
    fi
    if [ "$tls" = 1 ]; then
        make_certificates "$dir" "$4"
    fi
    # The configuration follows this start's layout and choice of TLS; the data stays.
    write_config "$dir" "$tls"
    [ -f "$dir/db/data.mdb" ] || load_data "$dir"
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
    if [ "$layout" = sample ]; then echo "base="; else echo "base=dc=example,dc=org"; fi
    if [ "$tls" = 1 ]; then
        echo "ldapsport=$schosen"
        echo "cafile=$dir/tls/ca.crt"
    fi
}

stop() {
    stop_server "$1" "$1/slapd.pid"
}

usage="sampledir.sh start [--layout=sample|deployed|deployed-strict] [--tls[=NAMES]] DIR [PORT [LDAPSPORT]] | stop DIR"

case "${1:-}" in
start)
    shift
    tls=0
    names=""
    while [ $# -gt 0 ]; do
        case $1 in
        --layout=sample | --layout=deployed | --layout=deployed-strict) layout=${1#--layout=} ;;
        --layout=*) fail "unknown layout ${1#--layout=} (sample, deployed or deployed-strict)" ;;
        --tls) tls=1 names=$default_tls_names ;;
        --tls=*) tls=1 names=${1#--tls=} ;;
        -*) fail "unknown option $1" ;;
        *) break ;;
        esac
        shift
    done
    if [ "$layout" != sample ]; then
        conf="$here/sample/deployed.conf"
    fi
    [ $# -ge 1 ] || fail "usage: $usage"
    start "$1" "${2:-}" "$tls" "$names" "${3:-}"
    ;;
stop)
    [ $# -ge 2 ] || fail "usage: sampledir.sh stop DIR"
    stop "$2"
    ;;
*)
    fail "usage: $usage"
    ;;
esac
