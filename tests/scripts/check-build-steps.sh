#!/usr/bin/env bash
# The moc step and the compiler launcher on a tiny tree under a folder with a
# space in its name, built with the program's own cmake/BeamDeskMoc.cmake and
# cmake/ccache-launcher.sh.in:
#  - moc sees Qt's headers: a signal with a Qt pointer type registers it;
#  - moc runs again when a header that a moc'd header includes changes;
#  - the precompiled header's checksum changes when a header it holds changes.
# Usage: check-build-steps.sh SOURCE_ROOT GENERATOR [MAKE_PROGRAM [CCACHE]]
set -uo pipefail
src=$(cd "$1" && pwd)
generator=$2
make_program=${3:-}
ccache=${4:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
tree="$work/tree with space"
build="$tree/build"
mkdir -p "$tree"

cat > "$tree/CMakeLists.txt" <<'EOF'
cmake_minimum_required(VERSION 3.25)
project(BuildSteps LANGUAGES CXX)
set(CMAKE_CXX_STANDARD 17)
find_package(Qt5 5.15 REQUIRED COMPONENTS Core)
if(CCACHE_PROGRAM)
  configure_file("${BEAMDESK_SOURCE}/cmake/ccache-launcher.sh.in" ccache-launcher @ONLY
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
  set(CMAKE_CXX_COMPILER_LAUNCHER "${CMAKE_BINARY_DIR}/ccache-launcher")
endif()
include("${BEAMDESK_SOURCE}/cmake/BeamDeskMoc.cmake")
# Absolute, as the program lists its sources.
add_library(steps STATIC "${CMAKE_SOURCE_DIR}/widget.h" "${CMAKE_SOURCE_DIR}/base.h" "${CMAKE_SOURCE_DIR}/widget.cpp")
target_include_directories(steps PRIVATE "${CMAKE_SOURCE_DIR}")
target_link_libraries(steps PRIVATE Qt5::Core)
target_precompile_headers(steps PRIVATE [["held.h"]])
beamdesk_moc(steps)
EOF
cat > "$tree/widget.h" <<'EOF'
#pragma once
#include <QObject>
#include <QTimer>
#include "base.h"
class Widget : public QObject
{
    Q_OBJECT
signals:
    void timerPicked(QTimer* timer);
    void basePicked(Base* base);
};
EOF
echo 'class Base;' > "$tree/base.h"
echo '#include "widget.h"' > "$tree/widget.cpp"
echo '#include "part.h"' > "$tree/held.h"
echo 'inline int part() { return 1; }' > "$tree/part.h"

failures=0
check() {
    if eval "$2"; then
        echo "PASS $1"
    else
        echo "FAIL $1"
        failures=$((failures + 1))
    fi
}
build_tree() {
    cmake --build "$build" >"$work/build.log" 2>&1 || { cat "$work/build.log"; echo "FAIL build"; exit 1; }
}

config=(-S "$tree" -B "$build" -G "$generator" -DBEAMDESK_SOURCE="$src")
[ -n "$make_program" ] && config+=(-DCMAKE_MAKE_PROGRAM="$make_program")
[ -n "$ccache" ] && config+=(-DCCACHE_PROGRAM="$ccache")
# The compiler runs uncached: nothing of this tree goes into the shared cache.
export CCACHE_DISABLE=1
unset CCACHE_BASEDIR
cmake "${config[@]}" >"$work/configure.log" 2>&1 || { cat "$work/configure.log"; echo "FAIL configure"; exit 1; }
build_tree

moc_out="$build/steps_moc/moc_widget_h.cpp"
check "a Qt pointer type in a signal is registered" "grep -q 'qRegisterMetaType< QTimer\\* >' '$moc_out'"
check "a pointer to a class moc has not seen as a QObject is not" "! grep -q 'qRegisterMetaType< Base\\* >' '$moc_out'"

sum=$(find "$build" -name '*.gch.sum' -o -name '*.pch.sum' | head -n 1)
[ -n "$ccache" ] && check "the precompiled header has its checksum" "[ -s '$sum' ]"
before=$( [ -n "$sum" ] && cat "$sum")

# The included header turns its class into a QObject, and the held header
# changes; neither is named in any build rule.
sleep 1
cat > "$tree/base.h" <<'EOF'
#pragma once
#include <QObject>
class Base : public QObject
{
    Q_OBJECT
};
EOF
echo 'inline int part() { return 2; }' > "$tree/part.h"
build_tree

check "moc runs again when an included header changes" "grep -q 'qRegisterMetaType< Base\\* >' '$moc_out'"
if [ -n "$ccache" ]; then
    after=$(cat "$sum")
    check "the checksum follows a held header under a folder with a space" "[ '$before' != '$after' ]"
fi

[ "$failures" -eq 0 ] || exit 1
echo "build steps follow their inputs"
