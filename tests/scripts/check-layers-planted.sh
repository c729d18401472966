#!/usr/bin/env bash
# scripts/check-layers.sh on a copy of a few real sources: the copy as it is
# passes, and each planted include that breaks the order fails the check with
# the planted line named. Usage: check-layers-planted.sh SOURCE_ROOT
set -uo pipefail
src=$(cd "$1" && pwd)
check="$src/scripts/check-layers.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

files=(app/services/utils.h camera/cameramanager.h camera/cameramanager.cpp camera/capturedevice.h
       camera/windows/editcamerawnd.h camera/windows/editcamerawnd.cpp
       ui/pages/edit3dwnd.h ui/pages/edit3dwnd.cpp ui/mark/markpagewnd.h)

failures=0
# case NAME EXPECTED_EXIT EXPECTED_TEXT PLANT...: copies the files, runs each
# PLANT command inside the copy, and checks the exit code and the output.
case_() {
    local name=$1 expected=$2 text=$3
    shift 3
    rm -rf "$work/src"
    mkdir -p "$work/src"
    (cd "$src" && cp --parents "${files[@]}" "$work/src/") || { echo "FAIL $name: copy"; failures=$((failures + 1)); return; }
    local plant
    for plant in "$@"; do (cd "$work/src" && eval "$plant"); done
    local out rc
    out=$("$check" "$work/src" 2>&1)
    rc=$?
    if [ "$rc" -ne "$expected" ] || [[ "$out" != *"$text"* ]]; then
        echo "FAIL $name: exit $rc (expected $expected), output:"$'\n'"$out"
        failures=$((failures + 1))
    else
        echo "PASS $name"
    fi
}

case_ "as copied" 0 "includes run one way"
case_ "one way within a level" 0 "includes run one way" \
    "echo '#include \"ui/mark/markpagewnd.h\"' >> ui/pages/edit3dwnd.cpp"
case_ "camera manager includes a camera window" 1 \
    "camera/cameramanager.cpp:$(($(wc -l < "$src/camera/cameramanager.cpp") + 1)): camera includes from camera/windows, a higher level" \
    "echo '#include \"camera/windows/editcamerawnd.h\"' >> camera/cameramanager.cpp"
case_ "services include the camera" 1 "app/services includes from camera, a higher level" \
    "echo '#include \"camera/capturedevice.h\"' >> app/services/utils.h"
case_ "two folders of a level include each other" 1 "ui/mark and ui/pages include each other" \
    "echo '#include \"ui/mark/markpagewnd.h\"' >> ui/pages/edit3dwnd.cpp" \
    "echo '#include \"ui/pages/edit3dwnd.h\"' >> ui/mark/markpagewnd.h"
case_ "a folder missing from the list" 1 "folder ui/extra is not in the list of levels" \
    "mkdir -p ui/extra && touch ui/extra/extra.h"
case_ "an include of a folder missing from the list" 1 "includes from ui/extra, which is not in the list" \
    "echo '#include \"ui/extra/extra.h\"' >> ui/pages/edit3dwnd.cpp"

[ "$failures" -eq 0 ] || exit 1
