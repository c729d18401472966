#!/usr/bin/env bash
# Builds the libFuzzer targets with clang into build-fuzz/ and runs each for
# a bounded time (BEAMDESK_FUZZ_SECONDS, default 30), all at once. Seeds come
# from fuzz/corpus/<reader>/; a crash leaves its input in
# build-fuzz/fuzz/artifacts/ and fails the run (keep it as a regression
# fixture under tests/data/).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${BEAMDESK_FUZZ_BUILD_DIR:-$root/build-fuzz}"
seconds="${BEAMDESK_FUZZ_SECONDS:-30}"

generator=()
command -v ninja >/dev/null 2>&1 && generator=(-G Ninja)
if [ ! -f "$build/CMakeCache.txt" ]; then
  CC=clang CXX=clang++ cmake -S "$root" -B "$build" "${generator[@]}" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBEAMDESK_FUZZ=ON -DBUILD_TESTING=OFF >/dev/null
fi
cmake --build "$build" --target fuzz --parallel "${BEAMDESK_JOBS:-$(nproc)}"

artifacts="$build/fuzz/artifacts"
mkdir -p "$artifacts"
pids=()
names=()
for exe in "$build"/fuzz/fuzz_*; do
  [ -x "$exe" ] || continue
  name=$(basename "$exe")
  reader=${name#fuzz_}
  corpus="$build/fuzz/corpus/$reader"
  mkdir -p "$corpus"
  seeds=()
  [ -d "$root/fuzz/corpus/$reader" ] && seeds=("$root/fuzz/corpus/$reader")
  # Qt keeps process-wide allocations alive until exit; leaks are not findings.
  ASAN_OPTIONS=detect_leaks=0 "$exe" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$artifacts/$name-" "$corpus" "${seeds[@]}" \
    >"$build/fuzz/$name.log" 2>&1 &
  pids+=($!)
  names+=("$name")
done

status=0
for i in "${!pids[@]}"; do
  if wait "${pids[$i]}"; then
    echo "fuzz.sh: ${names[$i]}: no crash in ${seconds} s"
  else
    echo "fuzz.sh: ${names[$i]} found a crash; see $build/fuzz/${names[$i]}.log" >&2
    tail -n 30 "$build/fuzz/${names[$i]}.log" >&2
    status=1
  fi
done
exit $status
