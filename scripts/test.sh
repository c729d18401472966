#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole suite through ctest in
# a network namespace of its own (loopback only). Exits non-zero on failure.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"

# The file readers' fuzz targets, a short bounded run each, where clang is.
if command -v clang++ >/dev/null 2>&1 && [ "${BEAMDESK_NO_FUZZ:-}" != 1 ]; then
  "$root/scripts/fuzz.sh"
fi

build="${BEAMDESK_BUILD_DIR:-$root/build}"
export QT_QPA_PLATFORM=offscreen
# The GUI tests' Qt wants a runtime folder; a shell without a desktop
# session has none, and every test would warn about it.
if [ -z "${XDG_RUNTIME_DIR:-}" ] || [ ! -d "$XDG_RUNTIME_DIR" ]; then
  own_runtime=$(mktemp -d "${TMPDIR:-/tmp}/beamdesk-runtime.XXXXXX")
  trap 'rm -rf "$own_runtime"' EXIT
  export XDG_RUNTIME_DIR="$own_runtime"
fi
jobs=${BEAMDESK_JOBS:-$(nproc)}
run_ctest="cd '$build' && ctest --output-on-failure --no-tests=error -j $jobs $*"

# The full-disk tests that were skipped (no private tmpfs here) pass in
# ctest's count; their lines are repeated after the summary so that nobody
# takes them for run. With CI=true they fail instead.
skipped_full_disk() {
  local log="$build/Testing/Temporary/LastTest.log"
  [ -f "$log" ] || return 0
  local lines
  lines=$(grep -a '^\*\*\* FULL-DISK TEST SKIPPED' "$log" || true)
  [ -z "$lines" ] && return 0
  echo "test.sh: $(printf '%s\n' "$lines" | wc -l) full-disk test(s) SKIPPED, not run here:" >&2
  printf '%s\n' "$lines" >&2
}

rc=0
if [ "${BEAMDESK_IN_NETNS:-}" != 1 ] && unshare -n true 2>/dev/null; then
  unshare -n bash -c "ip link set lo up && BEAMDESK_IN_NETNS=1 $run_ctest" || rc=$?
else
  echo "test.sh: no network namespace available here; running on loopback as it is" >&2
  bash -c "$run_ctest" || rc=$?
fi
skipped_full_disk
exit "$rc"
