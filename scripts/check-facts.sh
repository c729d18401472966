#!/usr/bin/env bash
# Asserts that each settings key, mark mode and device type value is written
# down once: keys in app/services/settingkeys.h and app/services/linkkeys.h with their type and
# default in app/services/settingstable.cpp, mark modes in jobs/records/markmode.h, device
# types in app/services/devicetype.h. Looks at the program's sources (not the tests,
# which spell values out on purpose, nor the simulated machine, which is the
# other side of the link). Prints every offending line; exits 1 if any.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

sources=(app objects document import jobs link camera ui)
keyHeaders=(app/services/settingkeys.h app/services/linkkeys.h)
table=app/services/settingstable.cpp

# Files that still carry their own copies; drop each entry once the file uses
# the enums.
pending=()

failures=0
fail() {
    echo "check-facts: $1" >&2
    failures=$((failures + 1))
}

# git grep over the sources, new files included, without the given paths.
grepSources() {
    local pattern=$1
    shift
    local excludes=()
    for path in "$@"; do excludes+=(":(exclude)$path"); done
    git grep --untracked -n -E "$pattern" -- "${sources[@]/%//*.cpp}" "${sources[@]/%//*.h}" "${excludes[@]}"
}

# Keeps the hits whose code, outside comments ("//" to the end of the line,
# or a line of a block comment), still matches the pattern.
codeOnly() {
    awk -v pat="$1" '{ text = $0; sub(/^[^:]*:[^:]*:/, "", text); sub(/\/\/.*/, "", text);
                       if (text ~ /^[ \t]*\*/) next; if (text ~ pat) print }'
}

# Key texts declared in the key headers, as NAME=TEXT (group, slash, key).
declared=$(sed -n -E 's/^[^/]*constexpr char ([A-Za-z0-9_]+)\[\] = "([A-Za-z0-9_%]+\/[A-Za-z0-9_%]+)".*/\1=\2/p' \
    "${keyHeaders[@]}")
[ -n "$declared" ] || fail "no keys found in ${keyHeaders[*]}"

# 1. One declaration per key text, and no key text spelled out elsewhere.
dups=$(echo "$declared" | cut -d= -f2 | sort | uniq -d)
[ -z "$dups" ] || fail "keys declared twice: $dups"
while IFS='=' read -r name text; do
    hits=$(grepSources "\"$text\"" "${keyHeaders[@]}" | codeOnly "\"$text\"")
    [ -z "$hits" ] || fail "\"$text\" spelled out instead of $name:"$'\n'"$hits"
done <<< "$declared"

# 2. No key constant of its own outside the key headers.
hits=$(grepSources 'constexpr[^=]*\[\] *= *"[A-Z][A-Z0-9_]*/[A-Za-z%]' "${keyHeaders[@]}" | codeOnly '"')
[ -z "$hits" ] || fail "settings key declared outside ${keyHeaders[*]}:"$'\n'"$hits"
# ... and no store call with a key written in place.
hits=$(grepSources '(readParam|readParamOrDefault|readConfigParam|isKeyExist|setParam|setTmpParam|removeParam)\((QStringLiteral|QLatin1String|QString::fromLatin1)?\(?"' \
    | codeOnly '"')
[ -z "$hits" ] || fail "settings store called with a literal key:"$'\n'"$hits"

# 3. Every key has exactly one row in the table.
while IFS='=' read -r name text; do
    rows=$(grep -c -E "\{(SettingKeys::|LinkKeys::)?$name," "$table")
    [ "$rows" = 1 ] || fail "$name ($text) has $rows rows in $table"
done <<< "$declared"

# 4. Mark mode and device type values only in their enums.
hits=$(grepSources 'constexpr [a-z ]*k?[A-Za-z]*(Single|Repeat|Axis|Fly|Flying|Moving|Deep|Rotary)[A-Za-z]*Mode *= *[0-9]' \
    jobs/records/markmode.h "${pending[@]}" | codeOnly 'Mode')
[ -z "$hits" ] || fail "mark mode value outside jobs/records/markmode.h:"$'\n'"$hits"
hits=$(grepSources '(constexpr|enum)[^=]*(Gcode|Grbl|Galvo)[A-Za-z]*(DevType|Device)[A-Za-z]* *= *[0-9]' \
    app/services/devicetype.h "${pending[@]}" | codeOnly 'Dev')
[ -z "$hits" ] || fail "device type value outside app/services/devicetype.h:"$'\n'"$hits"

if [ "$failures" -ne 0 ]; then
    echo "check-facts: $failures problem(s)" >&2
    exit 1
fi
echo "check-facts: every key, mark mode and device type is declared once"
