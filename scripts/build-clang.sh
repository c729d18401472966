#!/usr/bin/env bash
# Builds the whole tree a second time with clang into build-clang/: the
# program, the simulated machine, the tests, the screenshot tool, the
# benchmark sources and the picture-drawing programs, with the same warnings
# as errors as the GCC build and without precompiled headers, so that a
# source missing an include of its own fails here. Its own compiler cache:
# clang's objects would only push GCC's out of the shared one.
#
# The engine compiles in its unity batches, as in the GCC build (on two
# cores source by source takes some four minutes more, cold); a source
# further down a batch may then lean on the includes of one before it.
# BEAMDESK_CLANG_UNITY=OFF (in a fresh build-clang/) checks every source
# alone.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

command -v clang++ >/dev/null 2>&1 || { echo "build-clang.sh: clang++ not found" >&2; exit 1; }

# Beside the GCC build's cache (ccache's own default, or CCACHE_DIR): a
# fresh CCACHE_DIR makes both builds cold.
gcc_cache="${CCACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/ccache}"
export CCACHE_DIR="${BEAMDESK_CLANG_CCACHE_DIR:-$gcc_cache-clang}"
export CCACHE_BASEDIR="$root"
export CCACHE_SLOPPINESS="time_macros,include_file_mtime,include_file_ctime"
export CCACHE_NOHASHDIR=1
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-3G}"

build="${BEAMDESK_CLANG_BUILD_DIR:-$root/build-clang}"
generator=()
command -v ninja >/dev/null 2>&1 && generator=(-G Ninja)
if [ ! -f "$build/CMakeCache.txt" ]; then
  # -O0, the tests too: this build checks what the compiler says, it is not
  # run; clang's warnings come from its front end and do not depend on the level.
  CC=clang CXX=clang++ cmake -S "$root" -B "$build" "${generator[@]}" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O0 -DNDEBUG" -DBEAMDESK_TEST_OPTIMIZE=-O0 \
    -DCMAKE_DISABLE_PRECOMPILE_HEADERS=ON -DBEAMDESK_UNITY="${BEAMDESK_CLANG_UNITY:-ON}" >/dev/null
fi
cmake --build "$build" --parallel "${BEAMDESK_JOBS:-$(nproc)}" "$@"
