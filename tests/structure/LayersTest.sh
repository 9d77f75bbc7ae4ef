#!/bin/sh
# The folders of src/ and their order, from the bottom up:
#   LayersTest.sh SOURCE_DIR
# A file includes only its own folder and the folders before it in ROOMS,
# always as "folder/File.h"; every folder is a room, and every room is one
# library, quor_<folder>, listing that folder's sources and no other (the
# executable holds app/main.cpp alone). Lists every breach and fails on any.
set -eu
ROOMS="platform model edit doc session batch kit panes dialogs app"
src=$1/src
status=0

for dir in "$src"/*/; do
    room=$(basename "$dir")
    case " $ROOMS " in
    *" $room "*) ;;
    *)
        echo "src/$room: a folder that is no room; give it its place in ROOMS ($0)"
        status=1
        ;;
    esac
done

# Each quoted include against the folders' order.
find "$src" -name '*.h' -o -name '*.cpp' | sort | xargs awk -v rooms="$ROOMS" -v src="$src/" '
    BEGIN {
        n = split(rooms, list, " ")
        for (i = 1; i <= n; ++i)
            rank[list[i]] = i
    }
    FNR == 1 {
        file = substr(FILENAME, length(src) + 1)
        own = file
        sub(/\/.*/, "", own)
    }
    /^[ \t]*#[ \t]*include[ \t]*"/ {
        path = $0
        sub(/^[^"]*"/, "", path)
        sub(/".*/, "", path)
        room = path
        if (sub(/\/.*/, "", room) == 0 || !(room in rank)) {
            printf "src/%s:%d: includes \"%s\", which names no room\n", file, FNR, path
            bad = 1
        } else if (rank[room] > rank[own]) {
            printf "src/%s:%d: includes \"%s\": %s is above %s\n", file, FNR, path, room, own
            bad = 1
        }
    }
    END { exit bad }
' || status=1

# Each library target lists its own folder'"'"'s sources, each source once.
awk '
    /add_library\(|add_executable\(/ {
        target = $0
        sub(/.*add_(library|executable)\(/, "", target)
        sub(/[ )].*/, "", target)
    }
    {
        for (i = 1; i <= NF; ++i) {
            token = $i
            sub(/\)$/, "", token)
            if (token !~ /^[a-z]+\/[A-Za-z0-9_]+\.cpp$/)
                continue
            room = token
            sub(/\/.*/, "", room)
            if (++listed[token] > 1) {
                printf "src/CMakeLists.txt:%d: %s is listed twice\n", FNR, token
                bad = 1
            }
            if (target == "quor" ? token != "app/main.cpp" : target != "quor_" room) {
                printf "src/CMakeLists.txt:%d: %s is in %s, not in quor_%s\n", FNR, token, target, room
                bad = 1
            }
        }
    }
    /\)/ { target = "" }
    END {
        while ((getline token < "/dev/stdin") > 0)
            if (!(token in listed)) {
                printf "src/%s: in no library of src/CMakeLists.txt\n", token
                bad = 1
            }
        exit bad
    }
' "$src/CMakeLists.txt" <<EOF || status=1
$(cd "$src" && find . -name '*.cpp' | sed 's|^\./||' | sort)
EOF

exit $status
