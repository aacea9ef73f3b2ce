#!/usr/bin/env bash
# Builds the libFuzzer targets (preset `fuzz`) and runs each for FUZZ_SECONDS (default 20), as
# many at once as there are cores. The seeds in fuzz/corpus/<target>/ stay untouched; what a run
# learns goes to build/fuzz/corpus/<target>/, findings to build/fuzz/findings/<target>/.
# Exits non-zero when a target finds a crash, a leak, undefined behaviour or a hang.
#   FUZZ_SECONDS=600 bash scripts/fuzz.sh          long run of every target
#   FUZZ_TARGETS="preset_reader" bash scripts/fuzz.sh   only some targets
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-20}
jobs=$(nproc)
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$jobs"

out=build/fuzz
if [ -n "${FUZZ_TARGETS:-}" ]; then
  read -r -a targets <<<"$FUZZ_TARGETS"
  for target in "${targets[@]}"; do
    [ -x "$out/fuzz/${target}_fuzz" ] || { echo "no fuzz target $target" >&2; exit 2; }
  done
else
  targets=()
  for exe in "$out"/fuzz/*_fuzz; do
    name=$(basename "$exe")
    targets+=("${name%_fuzz}")
  done
fi

run_one() {
  local target=$1 seconds=$2 out=$3
  local corpus=$out/corpus/$target findings=$out/findings/$target
  mkdir -p "$corpus" "$findings"
  # A single input taking 10 s is a hang: every wait in the code under test is bounded.
  if "$out/fuzz/${target}_fuzz" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
    -artifact_prefix="$findings/" "$corpus" "fuzz/corpus/$target" >"$out/$target.log" 2>&1; then
    echo "$target: $(grep -m1 '^stat::number_of_executed_units' "$out/$target.log" |
      awk '{print $2}') executions in ${seconds} s, no finding"
  else
    echo "$target: FINDING, see $out/$target.log and $findings/" >&2
    tail -n 40 "$out/$target.log" >&2
    return 1
  fi
}
export -f run_one
printf '%s\n' "${targets[@]}" | xargs -P "$jobs" -I{} bash -c 'run_one "$@"' _ {} "$seconds" "$out"
