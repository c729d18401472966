#!/usr/bin/env bash
# Builds the benchmarks (a release build with -DBEAMDESK_BENCH=ON, in
# build-bench/) and runs every bench/bench_<topic> program, each
# BEAMDESK_BENCH_RUNS times (3 by default), offscreen and in a network
# namespace of its own: the job and link benchmarks start the simulated
# machine on loopback port 8000, which another run on this machine may hold.
# BEAMDESK_BENCH_CORES=LIST binds every run to those cores (taskset -c LIST).
# Arguments: the topics to run (bench_canvas_dxf or canvas_dxf); none runs all.
# Each run's output, headed by the machine, the cores and the load average at
# its start and end, goes to stdout and to build-bench/bench-results/.
# The last lines list the misses: each program and run with the targets it
# missed (its "verdict: MISSED" lines), or its exit status when it stopped
# before it could say.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${BEAMDESK_BENCH_BUILD_DIR:-$root/build-bench}"
runs="${BEAMDESK_BENCH_RUNS:-3}"
cores="${BEAMDESK_BENCH_CORES:-}"

if [ "${BEAMDESK_IN_NETNS:-}" != 1 ]; then
  "$root/scripts/install-deps.sh"
  # The reference reader of the DXF benchmark, for the benchmarks only (the
  # program never uses it, so install-deps.sh and CI leave it out).
  if ! dpkg-query -W -f='${Status}' python3-ezdxf 2>/dev/null | grep -q "install ok installed"; then
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    echo "bench.sh: installing python3-ezdxf (the DXF benchmark's reference reader)"
    DEBIAN_FRONTEND=noninteractive $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends python3-ezdxf >/dev/null
  fi
  generator=()
  command -v ninja >/dev/null 2>&1 && generator=(-G Ninja)
  cmake -S "$root" -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release -DBEAMDESK_BENCH=ON >/dev/null
  targets=()
  for src in "$root"/bench/bench_*.cpp; do
    targets+=("$(basename "$src" .cpp)")
  done
  BEAMDESK_BUILD_DIR="$build" "$root/scripts/build.sh" --target "${targets[@]}"
  for ns in "-n" "-rn"; do
    if unshare "$ns" true 2>/dev/null; then
      exec unshare "$ns" env BEAMDESK_IN_NETNS=1 bash -c 'ip link set lo up && exec "$0" "$@"' "$0" "$@"
    fi
  done
  echo "bench.sh: no network namespace available here; running on loopback as it is" >&2
fi

export QT_QPA_PLATFORM=offscreen
if [ -z "${XDG_RUNTIME_DIR:-}" ] || [ ! -d "$XDG_RUNTIME_DIR" ]; then
  own_runtime=$(mktemp -d "${TMPDIR:-/tmp}/beamdesk-runtime.XXXXXX")
  trap 'rm -rf "$own_runtime"' EXIT
  export XDG_RUNTIME_DIR="$own_runtime"
fi

programs=()
if [ $# -eq 0 ]; then
  for exe in "$build"/bench/bench_*; do
    [ -f "$exe" ] && [ -x "$exe" ] && programs+=("$exe")   # not the *_autogen folders
  done
else
  for topic in "$@"; do
    programs+=("$build/bench/bench_${topic#bench_}")
  done
fi
[ ${#programs[@]} -gt 0 ] || { echo "bench.sh: no benchmark programs in $build/bench" >&2; exit 1; }

bind=()
[ -z "$cores" ] || bind=(taskset -c "$cores")
model=$(lscpu | sed -n 's/^Model name: *//p' | head -n 1)
results="$build/bench-results"
mkdir -p "$results"

status=0
misses=()
for exe in "${programs[@]}"; do
  name=$(basename "$exe")
  for run in $(seq "$runs"); do
    out="$results/$name.$run.txt"
    {
      echo "== $name run $run of $runs: $model, $(nproc --all) cores, bound to ${cores:-all}"
      echo "   load average at start $(cut -d' ' -f1-3 /proc/loadavg)"
    } | tee "$out"
    rc=0
    "${bind[@]}" "$exe" 2>&1 | tee -a "$out" || rc=$?
    echo "   load average at end $(cut -d' ' -f1-3 /proc/loadavg), exit $rc" | tee -a "$out"
    [ "$rc" = 0 ] || status=1
    missed=$(sed -n 's/^verdict: MISSED //p' "$out" | paste -sd ';' - | sed 's/;/; /g')
    if [ -n "$missed" ]; then
      misses+=("$name run $run: $missed")
    elif [ "$rc" != 0 ]; then
      misses+=("$name run $run: exit $rc, no verdict")
    fi
  done
done
echo "== misses"
if [ ${#misses[@]} -eq 0 ]; then
  echo "   none: every target met"
else
  printf '   %s\n' "${misses[@]}"
fi
exit "$status"
