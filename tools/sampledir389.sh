#!/bin/sh
# Runs the sample directory, or a directory laid out as deployed, on a
# loopback port with its own 389 Directory Server (Debian's 389-ds-base),
# beside the slapd of tools/sampledir.sh and with the same data.
#
#   sampledir389.sh start [--layout=LAYOUT] DIR [PORT]
#                                   create DIR, load the data, start ns-slapd
#   sampledir389.sh stop DIR        stop the server started in DIR
#
# The instance lives below DIR/root: dscreate makes it there (never in the
# system's /etc/dirsrv, and never as the system's service), then ns-slapd
# runs in the foreground, listening on 127.0.0.1 only, with its access log
# unbuffered in DIR/access.log (a link into the instance's log folder). start
# writes DIR/port and DIR/ns-slapd.pid and prints host=, port=, base= and
# rootdn= lines. Without PORT a free port is chosen. Starting again in a DIR
# that holds an instance reuses it (same data; the PORT given, or a free one).
#
# The layouts, as tools/sampledir.sh has them, one backend per suffix:
#   sample           sample/sample.ldif under c=SE and c=GB, no size or time
#                    limit; the bind identity of sample/sample.conf is the
#                    server's root DN (as it is slapd's rootdn). Prints base=.
#   deployed         dc=example,dc=org (with the 2,000 people of ou=Staff) and
#                    dc=example,dc=com; a size limit of 500 entries that paged
#                    searches may go past, the server's default look-through
#                    limit (5,000). The bind identity of sample/deployed.conf is
#                    an entry of the data that may write both trees; the root
#                    DN is cn=Directory Manager with the same password.
#   deployed-strict  the same data; the size limit binds paged searches too.
# Anyone may read everything but passwords (an ACI on each suffix entry).
#
# Run as root, the server runs as the dirsrv user, which owns DIR/root;
# otherwise as the calling user. When SAMPLEDIR_WATCH_PID names a process,
# the server stops when that process ends.
set -eu

here=$(cd "$(dirname "$0")/.." && pwd)
conf="$here/sample/sample.conf"
script=sampledir389
. "$here/tools/sampledir-common.sh"
layout=sample
name=quor

# The folders of the instance below the prefix $1.
instance_config() { echo "$1/etc/dirsrv/slapd-$name"; }
instance_log() { echo "$1/var/log/dirsrv/slapd-$name"; }

if [ "$(id -u)" -eq 0 ]; then
    user=dirsrv
    group=dirsrv
    getent passwd "$user" >/dev/null 2>&1 || fail "no user $user (is 389-ds-base installed?)"
else
    user=$(id -un)
    group=$(id -gn)
fi

# A prefix that dscreate and the server take for their own system: the
# package's data and templates, and defaults.inf with every path below the
# prefix except the programs and plugins, which stay the package's.
make_prefix() {
    p=$1
    mkdir -p "$p/share" "$p/etc/dirsrv" "$p/tmp" "$p/etc/default"
    cp -R /usr/share/dirsrv "$p/share/"
    cp -R /etc/dirsrv/config /etc/dirsrv/schema "$p/etc/dirsrv/"
    system=/usr/share/dirsrv/inf/defaults.inf
    kept() { sed -n "s/^$1 = //p" "$system"; }
    sed -e "s| /| $p/|" \
        -e "s|^with_selinux =.*|with_selinux = no|" \
        -e "s|^with_systemd =.*|with_systemd = 0|" \
        -e "s|^user =.*|user = $user|" \
        -e "s|^group =.*|group = $group|" \
        -e "s|^prefix =.*|prefix = $p|" \
        -e "s|^bin_dir =.*|bin_dir = $(kept bin_dir)|" \
        -e "s|^sbin_dir =.*|sbin_dir = $(kept sbin_dir)|" \
        -e "s|^lib_dir =.*|lib_dir = $(kept lib_dir)|" \
        -e "s|^plugin_dir =.*|plugin_dir = $(kept plugin_dir)|" \
        -e "s|^data_dir =.*|data_dir = $p/share|" \
        -e "s|^system_schema_dir =.*|system_schema_dir = $p/share/dirsrv/schema|" \
        "$system" >"$p/share/dirsrv/inf/defaults.inf"
    # dscreate makes the instance's folders; their parents must be the
    # server's too, or it cannot reach them once it has changed user.
    for key in inst_dir lock_dir log_dir db_dir backup_dir ldif_dir run_dir db_home_dir; do
        path=$(sed -n "s/^$key = //p" "$p/share/dirsrv/inf/defaults.inf" | sed "s/{instance_name}/$name/")
        mkdir -p "$(dirname "$path")"
    done
    [ "$(id -u)" -ne 0 ] || chown -R "$user:$group" "$p"
}

# The suffixes of the layout, one "backend suffix" pair per line.
suffixes() {
    if [ "$layout" = sample ]; then
        printf 'se c=SE\ngb c=GB\n'
    else
        printf 'org dc=example,dc=org\ncom dc=example,dc=com\n'
    fi
}

write_inf() {
    if [ "$layout" = sample ]; then rootdn=$(conf_value binddn); else rootdn="cn=Directory Manager"; fi
    password=$(conf_value password)
    [ -n "$rootdn" ] && [ -n "$password" ] || fail "binddn and password must be set in $conf"
    cat <<EOF
[general]
full_machine_name = localhost
start = False
strict_host_checking = False
selinux = False
systemd = False

[slapd]
instance_name = $name
port = $2
self_sign_cert = False
root_dn = $rootdn
root_password = $password
EOF
    suffixes | while read -r backend suffix; do
        printf '\n[backend-%s]\nsuffix = %s\ncreate_suffix_entry = False\n' "$backend" "$suffix"
    done
}

# Creates the instance on port $2; dscreate starts it once to set it up.
create_instance() {
    p=$1/root
    rm -rf "$p"
    make_prefix "$p"
    (umask 077 && write_inf "$p" "$2" >"$1/instance.inf")
    if ! PREFIX=$p dscreate from-file "$1/instance.inf" >"$1/dscreate.log" 2>&1; then
        rm -f "$1/instance.inf"
        return 1
    fi
    rm -f "$1/instance.inf"
}

# Sets attributes of the entry $2 in the dse.ldif $1, in place of the ones
# it has: the lines after $2 are "type: value" pairs.
set_dse() {
    file=$1
    dn=$2
    shift 2
    printf '%s\n' "$@" >"$file.set"
    awk -v dn="dn: $dn" -v setfile="$file.set" '
        BEGIN { while ((getline line < setfile) > 0) { n++; set[n] = line; t = tolower(line); sub(/:.*/, "", t); types[t] = 1 } }
        /^dn:/ { inside = ($0 == dn); if (inside) { print; for (i = 1; i <= n; i++) print set[i]; next } }
        inside && /^ / { if (!skipping) print; next }
        inside { t = tolower($0); sub(/:.*/, "", t); skipping = (t in types); if (skipping) next }
        { skipping = 0; print }
    ' "$file" >"$file.new"
    rm -f "$file.set"
    cat "$file.new" >"$file"
    rm -f "$file.new"
}

# The server's settings, written while it is stopped: loopback only, no
# local socket, an unbuffered access log, the port and the layout's limits.
configure() {
    p=$1/root
    dse=$(instance_config "$p")/dse.ldif
    case $layout in
    sample) limits="nsslapd-sizelimit: -1|nsslapd-timelimit: -1|nsslapd-pagedsizelimit: 0" ;;
    deployed) limits="nsslapd-sizelimit: 500|nsslapd-timelimit: 3600|nsslapd-pagedsizelimit: -1" ;;
    *) limits="nsslapd-sizelimit: 500|nsslapd-timelimit: 3600|nsslapd-pagedsizelimit: 500" ;;
    esac
    old_ifs=$IFS
    IFS='|'
    # shellcheck disable=SC2086
    set_dse "$dse" "cn=config" "nsslapd-port: $2" "nsslapd-listenhost: $host" "nsslapd-ldapilisten: off" \
        "nsslapd-accesslog-logbuffering: off" $limits
    IFS=$old_ifs
    ln -sf "$(instance_log "$p")/access" "$1/access.log"
}

# The suffix entry of $2 in the LDIF on standard input gets the ACIs; the
# records of other suffixes are left out.
records_of() {
    awk -v RS= -v ORS='\n\n' -v suffix="$1" -v aci1="$2" -v aci2="${3:-}" '
        function ends(dn, s) { dn = tolower(dn); s = tolower(s); return dn == s || substr(dn, length(dn) - length(s)) == "," s }
        {
            if (!match($0, /(^|\n)dn: [^\n]*/)) next
            dn = substr($0, RSTART, RLENGTH); sub(/^\n?dn: /, "", dn)
            if (!ends(dn, suffix)) next
            if (tolower(dn) == tolower(suffix)) {
                line = "dn: " dn "\naci: " aci1 (aci2 == "" ? "" : "\naci: " aci2)
                sub(/(^|\n)dn: [^\n]*/, "\n" line)
                sub(/^\n/, "")
            }
            print
        }'
}

# Loads each backend with ldif2db while the server is stopped; a load that
# fails leaves no instance, so that the next start begins again.
load_data() {
    p=$1/root
    read_aci='(targetattr != "userPassword")(version 3.0; acl "Anyone reads"; allow (read, search, compare) userdn = "ldap:///anyone";)'
    write_aci=""
    ldifdir=$p/var/lib/dirsrv/slapd-$name/ldif
    mkdir -p "$ldifdir"
    all="$ldifdir/all.ldif"
    if [ "$layout" = sample ]; then
        ldif=$here/sample/sample.ldif
        (umask 077 && cat "$ldif" >"$all")
    else
        binddn=$(conf_value binddn)
        write_aci="(targetattr = \"*\")(version 3.0; acl \"The administrator writes\"; allow (all) userdn = \"ldap:///$binddn\";)"
        hash=$(password_hash "$1")
        (umask 077 && { deployed_org_ldif "$hash" && echo && cat "$here/sample/deployed-com.ldif"; } >"$all") ||
            fail "the binddn of $conf must name an entry of sample/deployed.ldif"
    fi
    config=$(instance_config "$p")
    status=0
    suffixes | {
        while read -r backend suffix; do
            part="$ldifdir/$backend.ldif"
            (umask 077 && records_of "$suffix" "$read_aci" "$write_aci" <"$all" >"$part")
            [ "$(id -u)" -ne 0 ] || chown "$user:$group" "$part"
            ns-slapd ldif2db -D "$config" -n "$backend" -i "$part" >>"$1/ldif2db.log" 2>&1 || exit 1
            rm -f "$part"
        done
    } || status=$?
    rm -f "$all"
    if [ $status -ne 0 ]; then
        cat "$1/ldif2db.log" >&2
        rm -rf "$p"
        fail "loading the $layout layout failed"
    fi
    echo "$layout" >"$1/layout"
}

# The size of the access log, 0 before the server has written one.
log_size() {
    if [ -f "$1/access.log" ]; then wc -c <"$1/access.log"; else echo 0; fi
}

# Starts ns-slapd; 0 when it answers on the port, 2 when it ended at once
# (the port may be taken: it says why nowhere), 1 otherwise.
launch() {
    ldir=$1
    lport=$2
    p=$ldir/root
    mark=$(log_size "$ldir")
    ns-slapd -D "$(instance_config "$p")" -i "$p/run/dirsrv/slapd-$name.pid" -d 0 \
        >>"$ldir/ns-slapd.out" 2>&1 </dev/null &
    lpid=$!
    await_server "$lpid" "$lport" 300 probe_logged || return $?
    echo "$lpid" >"$ldir/ns-slapd.pid"
    echo "$lport" >"$ldir/port"
}

# The answer on the port is ours when our access log has the probe's connection.
probe_logged() {
    [ "$(log_size "$ldir")" -gt "$mark" ]
}

start() {
    dir=$1
    port=${2:-}
    mkdir -p "$dir"
    dir=$(cd "$dir" && pwd)
    if [ -f "$dir/ns-slapd.pid" ] && alive "$(cat "$dir/ns-slapd.pid")"; then
        fail "a server is already running in $dir"
    fi
    # The server's user must reach its folder below DIR.
    chmod a+x "$dir"
    held=""
    [ -f "$dir/layout" ] && [ -f "$(instance_config "$dir/root")/dse.ldif" ] && held=$(cat "$dir/layout")
    if [ -n "$held" ] && [ "$held" != "$layout" ]; then
        [ "$held" != sample ] && [ "$layout" != sample ] ||
            fail "$dir holds the data of the $held layout, not of $layout"
    fi
    attempts=0
    while :; do
        chosen=${port:-$(random_port)}
        if [ -z "$held" ]; then
            if ! create_instance "$dir" "$chosen"; then
                attempts=$((attempts + 1))
                [ -z "$port" ] && [ $attempts -lt 5 ] && continue
                tail -n 20 "$dir/dscreate.log" >&2
                fail "dscreate could not make the instance"
            fi
            load_data "$dir"
            held=$layout
        fi
        echo "$layout" >"$dir/layout"
        configure "$dir" "$chosen"
        status=0
        launch "$dir" "$chosen" || status=$?
        [ $status -eq 0 ] && break
        attempts=$((attempts + 1))
        if [ $status -ne 2 ] || [ -n "$port" ] || [ $attempts -ge 5 ]; then
            tail -n 20 "$dir/ns-slapd.out" "$(instance_log "$dir/root")/errors" >&2 2>/dev/null || true
            fail "ns-slapd did not start on port $chosen"
        fi
    done
    watch "$dir" "$(cat "$dir/ns-slapd.pid")"
    echo "host=$host"
    echo "port=$chosen"
    if [ "$layout" = sample ]; then
        echo "base="
        echo "rootdn=$(conf_value binddn)"
    else
        echo "base=dc=example,dc=org"
        echo "rootdn=cn=Directory Manager"
    fi
}

usage="sampledir389.sh start [--layout=sample|deployed|deployed-strict] DIR [PORT] | stop DIR"

case "${1:-}" in
start)
    shift
    while [ $# -gt 0 ]; do
        case $1 in
        --layout=sample | --layout=deployed | --layout=deployed-strict) layout=${1#--layout=} ;;
        --layout=*) fail "unknown layout ${1#--layout=} (sample, deployed or deployed-strict)" ;;
        -*) fail "unknown option $1" ;;
        *) break ;;
        esac
        shift
    done
    [ "$layout" = sample ] || conf="$here/sample/deployed.conf"
    command -v dscreate >/dev/null 2>&1 && command -v ns-slapd >/dev/null 2>&1 ||
        fail "389 Directory Server is not installed (Debian's 389-ds-base)"
    [ $# -ge 1 ] || fail "usage: $usage"
    start "$1" "${2:-}"
    ;;
stop)
    [ $# -ge 2 ] || fail "usage: sampledir389.sh stop DIR"
    stop_server "$2" "$2/ns-slapd.pid"
    ;;
*)
    fail "usage: $usage"
    ;;
esac
