#!/bin/sh
# The installed program and its files, from the suite's build:
#   InstallTest.sh moved BUILD DATADIR  installs into a temporary prefix, moves
#       the tree elsewhere and starts the moved program with a document: it
#       finds its data files, opens the document and closes cleanly on
#       SIGTERM. DATADIR is the data directory compiled in, the last place
#       looked.
#   InstallTest.sh validate BUILD APPID  checks the installed desktop entry,
#       AppStream description, MIME package and manual page with their tools.
set -eu
mode=$1
build=$2
tmp=$(mktemp -d "${TMPDIR:-/tmp}/quor-install.XXXXXX")
trap 'rm -rf "$tmp"' EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

cmake --install "$build" --prefix "$tmp/a" > "$tmp/install.log"

# The process catches SIGTERM: bit 15 of the caught-signal mask, in the mask's
# last four hexadecimal digits.
catches_term() {
    mask=$(sed -n 's/^SigCgt:[[:space:]]*//p' "/proc/$1/status" 2> /dev/null) || return 1
    [ -n "$mask" ] || return 1
    low=${mask#"${mask%????}"}
    [ $((0x$low & 0x4000)) -ne 0 ]
}

# Starts the moved program offscreen on the document (its path, or the URL
# given) with settings of its own, waits until it catches SIGTERM (its window
# is up and the document was opened before that), sends it, and leaves the
# exit code in $status and the program's standard error in $tmp/stderr.
run_moved() {
    rm -f "$tmp/QUOR.INI"
    env -u QUOR_CONFIG_DIR -u QUOR_INI QT_QPA_PLATFORM=offscreen \
        "$tmp/b/bin/quor" --settings "$tmp/QUOR.INI" "${1:-$tmp/empty.qor}" 2> "$tmp/stderr" &
    pid=$!
    tries=0
    until catches_term "$pid"; do
        kill -0 "$pid" 2> /dev/null || break
        tries=$((tries + 1))
        if [ "$tries" -gt 1200 ]; then
            kill -KILL "$pid"
            fail "the program did not start within two minutes"
        fi
        sleep 0.1
    done
    kill -TERM "$pid" 2> /dev/null || true
    status=0
    wait "$pid" || status=$?
}

check_moved() {
    data_dir=$1
    mv "$tmp/a" "$tmp/b"
    # An empty document: file version 9401, no entries, order, levels or
    # highest level, the list's one column, no types shown, indentation 0, an
    # empty entry layout, spare word 1, absent labels off, sort mode 0 and the
    # two sort attributes.
    printf '\271\044\000\000\000\000\000\000\000\000\001\000\022Distinguished name\000\000\000\000\000\000\001\000\000\000\000\000\012surname,sn\012surname,sn' \
        > "$tmp/empty.qor"

    run_moved
    [ "$status" -eq 0 ] || { cat "$tmp/stderr" >&2; fail "the moved program ended with $status on SIGTERM"; }
    if grep "can't read the data file" "$tmp/stderr" >&2; then
        fail "the moved program did not find its data files"
    fi
    grep -qxF "File1=$tmp/empty.qor" "$tmp/QUOR.INI" || fail "the recent file list does not name the document"
    grep -qxF "[Window size]" "$tmp/QUOR.INI" || fail "the window placement was not saved on SIGTERM"

    # The desktop hands the document over as a URL (Exec=quor %u).
    run_moved "file://$tmp/empty.qor"
    [ "$status" -eq 0 ] || { cat "$tmp/stderr" >&2; fail "the moved program ended with $status on SIGTERM"; }
    grep -qxF "File1=$tmp/empty.qor" "$tmp/QUOR.INI" || fail "a file:// URL did not open the document"

    # A damaged installation says so; unless the compiled-in data directory
    # holds the file, which is then found there.
    rm "$tmp/b/share/quor/attrib.cfg"
    if [ -e "$data_dir/attrib.cfg" ]; then
        echo "$data_dir/attrib.cfg exists: the warning for a missing one is not tried"
        return
    fi
    run_moved
    [ "$status" -eq 0 ] || { cat "$tmp/stderr" >&2; fail "the damaged installation ended with $status on SIGTERM"; }
    grep -qF "can't read the data file $data_dir/attrib.cfg" "$tmp/stderr" ||
        { cat "$tmp/stderr" >&2; fail "no warning about the missing attrib.cfg"; }
}

check_validators() {
    id=$1
    share="$tmp/a/share"
    desktop-file-validate "$share/applications/$id.desktop" > "$tmp/desktop.log" 2>&1 ||
        { cat "$tmp/desktop.log" >&2; fail "desktop-file-validate"; }
    # Hints (Network and Office are both main categories) are no faults.
    if grep -E ': (error|warning): ' "$tmp/desktop.log" >&2; then
        fail "desktop-file-validate warns"
    fi
    # Files and URLs both arrive, and Quor handles the ldap and ldaps schemes.
    grep -qx 'Exec=quor %u' "$share/applications/$id.desktop" || fail "the desktop entry does not take URLs"
    mkdir "$tmp/applications"
    cp "$share/applications/$id.desktop" "$tmp/applications/"
    update-desktop-database "$tmp/applications" 2> "$tmp/applications.log" ||
        { cat "$tmp/applications.log" >&2; fail "update-desktop-database"; }
    for type in application/x-quor-document x-scheme-handler/ldap x-scheme-handler/ldaps; do
        grep -qx "$type=$id.desktop;" "$tmp/applications/mimeinfo.cache" || fail "$type is not handled by $id.desktop"
    done
    appstreamcli validate --no-net "$share/metainfo/$id.metainfo.xml" || fail "appstreamcli validate"
    # The tree as a whole: the metainfo's desktop entry is there.
    appstreamcli validate-tree --no-net "$tmp/a" || fail "appstreamcli validate-tree"

    xmllint --noout "$share/mime/packages/$id.xml" "$share/icons/hicolor/scalable/apps/$id.svg" ||
        fail "xmllint"
    # shared-mime-info reads the package: the extension and the first bytes.
    mkdir "$tmp/mime"
    cp -R "$share/mime/packages" "$tmp/mime/"
    update-mime-database "$tmp/mime" 2> "$tmp/mime.log" || { cat "$tmp/mime.log" >&2; fail "update-mime-database"; }
    grep -qx '[0-9]*:application/x-quor-document:\*\.qor' "$tmp/mime/globs2" || fail "*.qor is not registered"
    grep -aqF ':application/x-quor-document]' "$tmp/mime/magic" || fail "the document's first bytes are not registered"

    groff -man -ww -z "$share/man/man1/quor.1" > "$tmp/man.log" 2>&1 || fail "groff"
    if [ -s "$tmp/man.log" ]; then
        cat "$tmp/man.log" >&2
        fail "groff warns about quor.1"
    fi
}

case $mode in
moved) check_moved "$3" ;;
validate) check_validators "$3" ;;
*) fail "unknown mode $mode" ;;
esac
echo "passed"
