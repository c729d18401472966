#!/usr/bin/env bash
# Keeps the program's includes running one way. Every source folder sits on
# a level (the list below, lowest first); a file may include headers of its
# own folder and of lower levels, and of another folder on its own level only
# while that folder does not include it back. Prints every include that runs
# upwards, every pair of folders that include each other and every folder
# missing from the list; exits 1 if there is any.
#
# Usage: check-layers.sh [SOURCE_ROOT]   (default: this checkout)
set -uo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root" || exit 2

# Lowest first; folders on one line share a level.
levels=(
    "app/services"                    # settings store, configuration, log, utilities, key headers
    "app/widgets"                     # dialog base, message box, wait dialog, small widgets
    "import/geometry"                 # splines, Clipper ranges, run order, large outlines for the screen
    "link import/dxf import/svg import/hpgl import/image camera" # machine link; the readers and image effects; camera manager and capture
    "objects"                         # document object kinds, fills, groups, selection
    "jobs/records"                    # marking records and their store
    "jobs/pens"                       # pens, their limits and files, the laser source
    "jobs/params"                     # the machine's parameter blocks
    "jobs/builders"                   # job input, the builders and estimates
    "jobs/runner"                     # the job runner
    "document/canvas"                 # the canvas view over the scene, rulers, grid
    "document/model"                  # the document and its file
    "document/facade"                 # the editing facade and its undo maps
    "document/undo"                   # undo commands
    "camera/windows ui/pages ui/mark" # camera windows, property pages, marking page
    "ui/settings"                     # settings dialog and pages
    "ui/main"                         # top window, main window and its dialogs
    "app"                             # start-up and the application context, which assemble the rest
)

declare -A level
tops=()
for i in "${!levels[@]}"; do
    for folder in ${levels[$i]}; do
        level[$folder]=$i
        top=${folder%%/*}
        [[ " ${tops[*]} " == *" $top "* ]] || tops+=("$top")
    done
done

failures=0
fail() {
    echo "check-layers: $1" >&2
    failures=$((failures + 1))
}

# "folder<TAB>included folder<TAB>file:line" for every project include of a
# header outside the including file's own folder.
edges=$(for top in "${tops[@]}"; do
            [ -d "$top" ] && find "$top" -type f \( -name '*.h' -o -name '*.cpp' \) -print0
        done | xargs -0 -r awk -v tops=" ${tops[*]} " '
    FNR == 1 { from = FILENAME; sub(/\/[^\/]*$/, "", from) }
    match($0, /^[ \t]*#[ \t]*include[ \t]*"[^"]+"/) {
        inc = substr($0, RSTART, RLENGTH); sub(/^[^"]*"/, "", inc); sub(/"$/, "", inc)
        if (inc !~ /\//) next
        first = inc; sub(/\/.*/, "", first)
        if (index(tops, " " first " ") == 0) next
        to = inc; sub(/\/[^\/]*$/, "", to)
        if (to != from) printf "%s\t%s\t%s:%d\n", from, to, FILENAME, FNR
    }' | sort)

for top in "${tops[@]}"; do
    [ -d "$top" ] || continue
    while read -r folder; do
        [ -n "${level[$folder]+set}" ] || fail "folder $folder is not in the list of levels"
    done < <(find "$top" -type f \( -name '*.h' -o -name '*.cpp' \) -printf '%h\n' | sort -u)
done

declare -A seen
while IFS=$'\t' read -r from to where; do
    [ -n "$from" ] || continue
    if [ -z "${level[$to]+set}" ]; then
        fail "$where includes from $to, which is not in the list of levels"
        continue
    fi
    [ -n "${level[$from]+set}" ] || continue
    if [ "${level[$to]}" -gt "${level[$from]}" ]; then
        fail "$where: $from includes from $to, a higher level"
    elif [ "${level[$to]}" -eq "${level[$from]}" ]; then
        seen["$from>$to"]=$where
    fi
done <<< "$edges"

for pair in "${!seen[@]}"; do
    from=${pair%%>*}
    to=${pair#*>}
    if [[ "$from" < "$to" ]] && [ -n "${seen["$to>$from"]+set}" ]; then
        fail "$from and $to include each other: ${seen[$pair]} and ${seen["$to>$from"]}"
    fi
done

if [ "$failures" -gt 0 ]; then
    echo "check-layers: $failures problem(s)" >&2
    exit 1
fi
echo "check-layers: includes run one way over ${#levels[@]} levels"
