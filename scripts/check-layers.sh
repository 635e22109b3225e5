#!/bin/sh
# The layers of src/: each folder includes only folders below it, from the
# bottom up
#   console   the console and its devices    (nothing outside console/)
#   ui        the interaction kit            console
#   answers   the answers record             (nothing)
#   appfile   the application file, checks   answers ui console
#   netmail   the FTN netmail                answers appfile
#   door      drop files, caller, limits     console
#   screens   the screens, the save's flow   answers appfile netmail ui console
#   hub       the hub's mode                 answers appfile netmail door ui console
#   app       main, the door's start-up      everything
# A platform's subfolder (console/posix, appfile/windows, ...) is its
# folder's. Fails, naming the file, the line and the rule, on a quoted
# #include of a folder its own may not include, and on a file in a folder
# the table does not name (a new folder is given its place here).
#
# Usage: scripts/check-layers.sh [SRC]   (default: src; run by ctest as "layers")
set -eu
src=${1:-src}
src=${src%/}
[ -d "$src" ] || { echo "check-layers: no folder $src" >&2; exit 2; }

find "$src" -type f \( -name '*.h' -o -name '*.cpp' \) -exec awk -v src="$src" '
BEGIN {
    may["console"] = ""
    may["ui"] = "console"
    may["answers"] = ""
    may["appfile"] = "answers ui console"
    may["netmail"] = "answers appfile"
    may["door"] = "console"
    may["screens"] = "answers appfile netmail ui console"
    may["hub"] = "answers appfile netmail door ui console"
    may["app"] = "hub screens door netmail appfile answers ui console"
    bad = 0
}
FNR == 1 {
    rel = substr(FILENAME, length(src) + 2)
    slash = index(rel, "/")
    folder = slash ? substr(rel, 1, slash - 1) : ""
    if (!(folder in may)) {
        printf "%s: the folder \"%s\" has no place in the layers of %s/ (scripts/check-layers.sh)\n", \
            FILENAME, folder, src > "/dev/stderr"
        bad = 1
    }
}
/^[ \t]*#[ \t]*include[ \t]*"/ {
    line = $0
    sub(/^[^"]*"/, "", line)
    sub(/".*$/, "", line)
    slash = index(line, "/")
    if (!slash || !(folder in may)) next
    top = substr(line, 1, slash - 1)
    if (top == folder) next
    if (!(top in may)) {
        printf "%s:%d: #include \"%s\": \"%s\" is no folder of %s/\n", FILENAME, FNR, line, top, src > "/dev/stderr"
        bad = 1
    } else if (index(" " may[folder] " ", " " top " ") == 0) {
        allowed = may[folder]
        gsub(/ /, ", ", allowed)
        printf "%s:%d: #include \"%s\": %s/ may include only %s; %s/ is not below it (scripts/check-layers.sh)\n", \
            FILENAME, FNR, line, folder, (allowed == "" ? "its own files" : allowed), top > "/dev/stderr"
        bad = 1
    }
}
END { exit bad }
' {} + || { echo "check-layers: an include in $src/ runs against its layers" >&2; exit 1; }
echo "check-layers: every include in $src/ runs down its layers"
