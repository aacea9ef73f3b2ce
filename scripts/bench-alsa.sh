#!/usr/bin/env bash
# The benchmarks over the kernel's ALSA sequencer, inside the test VM (scripts/vm-test.sh): the
# board behind a virtual raw MIDI device as behind a USB MIDI interface (`tonquill sim --rawmidi
# hw:0,0`), the loader on the sequencer's "Virtual Raw MIDI 0-0". There is no wire speed and no
# JACK period, so the floor is what the sequencer and the programs themselves cost; all of it
# runs under QEMU's emulation of the processor, several times slower than the host.
#
#   bash scripts/bench-alsa.sh                     # 3 rounds of 2 MiB (a few minutes)
#   ROUNDS=1 SIZE_KIB=256 bash scripts/bench-alsa.sh
#
# Prints the raw lines and the tables of bench/README.md; the whole output also lands in
# build/bench-alsa/run.log.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/bench-common.sh
rounds=${ROUNDS:-3}
size_kib=${SIZE_KIB:-2048}

if [ "${1:-}" != "--in-vm" ]; then
  build_default
  mkdir -p build/bench-alsa
  VM_SERIAL=0 bash scripts/vm-test.sh -- env ROUNDS="$rounds" SIZE_KIB="$size_kib" \
    bash scripts/bench-alsa.sh --in-vm | tee build/bench-alsa/run.log
  exit "${PIPESTATUS[0]}"
fi

bin=build/default
out=$(mktemp -d)
bank="$out/bank.tqb"
make_bank "$bank" $((size_kib * 1024))
echo "machine: QEMU, $(nproc) virtual processors, kernel $(uname -r)"

"$bin/cli/tonquill" sim --rawmidi hw:0,0 >"$out/sim.log" 2>&1 &
sim_pid=$!
trap 'stop_process "$sim_pid"' EXIT
wait_for_line "$out/sim.log" 'raw MIDI device: ' 5

declare -a r_console r_qt r_tonquill d_console d_qt cpu_console cpu_qt cpu_tonquill
for round in $(seq "$rounds"); do
  echo "== Round $round of $rounds over ALSA (${size_kib} KiB)"
  floor=$("$bin/bench/tonquill_link_floor" "$bank" --device "Virtual Raw MIDI 0-0")
  echo "$floor"
  console=$("$bin/bench/tonquill_turnaround" "$bank" --host console --midi 2>/dev/null)
  echo "$console"
  qt=$("$bin/bench/tonquill_turnaround" "$bank" --host qt --midi 2>/dev/null)
  echo "$qt"
  TIMEFORMAT='%R %U %S'
  times=$({ time "$bin/cli/tonquill" upload "$bank" --yes >"$out/upload.log" 2>&1; } 2>&1)
  read -r wall user system <<<"$times"
  echo "tonquill_upload_s=$wall user_s=$user system_s=$system result=\"$(tail -1 "$out/upload.log")\""

  total=$(field total_s "$floor")
  r_console+=("$(ratio "$(field update_s "$console")" "$total")")
  r_qt+=("$(ratio "$(field update_s "$qt")" "$total")")
  r_tonquill+=("$(ratio "$wall" "$total")")
  d_console+=("$(ratio "$(field data_phase_s "$console")" "$(field data_phase_s "$floor")")")
  d_qt+=("$(ratio "$(field data_phase_s "$qt")" "$(field data_phase_s "$floor")")")
  cpu_console+=("$(ratio "$(field cpu_s "$console")" "$(field update_s "$console")")")
  cpu_qt+=("$(ratio "$(field cpu_s "$qt")" "$(field update_s "$qt")")")
  cpu_tonquill+=("$(cpu_share "$user" "$system" "$wall")")
done

echo
echo "== Figures over ALSA, in the VM"
echo "| turnaround (answer in the ring -> next packet handed over) | median | p99 | max |"
echo "|---|---|---|---|"
turnaround_row "$console" "console host, ALSA (last round)"
turnaround_row "$qt" "Qt host (offscreen), ALSA (last round)"
echo
echo "Floor (last round): $(field total_s "$floor") s, data phase $(field data_phase_s "$floor") s," \
  "a packet's round trip $(field round_trip_median_us "$floor") us median," \
  "$(field round_trip_p99_us "$floor") us p99"
echo
echo "Median over $rounds rounds:"
echo "| | console Update | Qt Update | tonquill upload |"
echo "|---|---|---|---|"
echo "| whole upload / floor | $(median "${r_console[@]}") | $(median "${r_qt[@]}") | $(median "${r_tonquill[@]}") |"
echo "| data phase / floor's | $(median "${d_console[@]}") | $(median "${d_qt[@]}") | |"
echo "| CPU time / wall time | $(median "${cpu_console[@]}") | $(median "${cpu_qt[@]}") | $(median "${cpu_tonquill[@]}") |"
