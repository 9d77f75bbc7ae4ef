# The parts of the sample directory scripts that both servers share: the test
# data's settings, process checks, ports and the deployed layout's data.
# Sourced by tools/sampledir.sh (slapd) and tools/sampledir389.sh (389
# Directory Server), which set $here (the repository) and $conf (the
# layout's conf file) and $script (their name, for messages) first.

host=127.0.0.1

fail() {
    echo "$script: $*" >&2
    exit 1
}

# The value of a key=value line of the layout's conf file, blanks around it trimmed.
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

# True when a server on the port answers a read of the root DSE.
answers() {
    LDAPNOINIT=1 ldapsearch -x -H "ldap://$host:$1/" -b "" -s base -LLL "(objectClass=*)" 1.1 \
        >/dev/null 2>&1
}

random_port() {
    # Below the kernel's ephemeral range, so outgoing connections do not take it.
    echo $(( $(od -An -N2 -tu2 /dev/urandom | tr -d ' ') % 22000 + 10000 ))
}

# The hash of the conf file's password (slapd's {SSHA}, which both servers
# check); DIR ($1) holds the password for a moment, readable by its owner only.
password_hash() {
    password=$(conf_value password)
    [ -n "$password" ] || fail "password must be set in $conf"
    secret="$1/.secret"
    (umask 077 && printf '%s' "$password" >"$secret")
    hash=$(/usr/sbin/slappasswd -T "$secret")
    rm -f "$secret"
    printf '%s' "$hash"
}

# The static entries of dc=example,dc=org with the password's hash $1 added
# to the bind identity's entry ($binddn), then the people of ou=Staff.
deployed_org_ldif() {
    awk -v dn="dn: $binddn" -v hash="$1" '
        { print }
        $0 == dn { print "userPassword: " hash; found = 1 }
        END { if (!found) { print "no entry " dn > "/dev/stderr"; exit 1 } }
    ' "$here/sample/deployed.ldif" || return 1
    echo
    awk -v count=2000 -v base="ou=Staff,dc=example,dc=org" -f "$here/sample/deployed-staff.awk"
}

# Waits up to $3 tenths of a second until the server $1 answers on the port
# $2 and the function named $4 says that the answer was its own: another
# server may hold the port until ours has failed to bind it. 0 when it
# answered, 2 when it ended, 1 when it did not answer in time (it is killed).
await_server() {
    atries=0
    while [ $atries -lt "$3" ]; do
        alive "$1" || return 2
        if answers "$2" && $4; then
            return 0
        fi
        sleep 0.1
        atries=$((atries + 1))
    done
    kill -KILL "$1" 2>/dev/null || true
    return 1
}

# When SAMPLEDIR_WATCH_PID names a process, stops the server $2 when that
# process ends; the watcher's pid goes to DIR/watch.pid.
watch() {
    watched=${SAMPLEDIR_WATCH_PID:-}
    [ -n "$watched" ] || return 0
    (
        while alive "$watched" && alive "$2"; do sleep 1; done
        if alive "$2"; then kill -TERM "$2" 2>/dev/null; kill -CONT "$2" 2>/dev/null; fi
    ) >/dev/null 2>&1 </dev/null &
    echo $! >"$1/watch.pid"
}

# Stops the server whose pid is in the file $2 and the watcher of DIR $1.
stop_server() {
    [ -f "$1/watch.pid" ] && kill "$(cat "$1/watch.pid")" 2>/dev/null || true
    rm -f "$1/watch.pid"
    [ -f "$2" ] || return 0
    pid=$(cat "$2")
    if alive "$pid"; then
        kill -TERM "$pid" 2>/dev/null || true
        # A paused server handles the signal only when it runs again.
        kill -CONT "$pid" 2>/dev/null || true
        wait_gone "$pid" 150
        if alive "$pid"; then
            kill -KILL "$pid" 2>/dev/null || true
            wait_gone "$pid" 50
        fi
    fi
    alive "$pid" && fail "server $pid did not stop"
    rm -f "$2"
}
