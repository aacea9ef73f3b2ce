#!/usr/bin/env bash
# Builds and runs every benchmark and prints the table of bench/README.md. Starts a JACK server
# of its own (dummy driver) and `tonquill sim` on it, and stops both at the end.
#
#   bash scripts/bench.sh               # everything, 3 rounds over JACK (about 20 minutes)
#   ROUNDS=1 SIZE_KIB=256 bash scripts/bench.sh    # a quick look
#
# The raw lines land in build/bench/. Benchmarks want a quiet machine: the figures of a round
# that shared the cores with other work are worth little (the load average is printed).
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${ROUNDS:-3}
size_kib=${SIZE_KIB:-2048}    # the upload of the turnaround and floor figures
memory_kib=${MEMORY_KIB:-4096} # the upload of the memory figures
delay_ms=${DELAY_MS:-20}       # the fixed-delay sender's pause after each message
many_kib=${MANY_KIB:-64}       # the bank written to 1, 2, 4 and 8 boards at once, at cable speed

source scripts/bench-common.sh
build_default
bin=build/default
out=build/bench
mkdir -p "$out"
rm -f "$out"/*.txt

jack_pid=""
sim_pid=""
trap 'stop_process "$sim_pid"; stop_process "$jack_pid"' EXIT

# Runs a command (its output into the file given first), sampling its memory every 20 ms: the
# peak resident size (shared JACK memory included) and the peak of its own resident memory,
# anonymous and file-backed.
with_memory() {
  local log=$1
  shift
  "$@" >"$log" 2>&1 &
  local pid=$! hwm=0 own=0 line anon file
  while kill -0 "$pid" 2>/dev/null; do
    if line=$(grep -E '^(VmHWM|RssAnon|RssFile):' "/proc/$pid/status" 2>/dev/null); then
      hwm=$(awk '/VmHWM/ {print $2}' <<<"$line")
      anon=$(awk '/RssAnon/ {print $2}' <<<"$line")
      file=$(awk '/RssFile/ {print $2}' <<<"$line")
      [ -n "$anon" ] && [ $((anon + file)) -gt "$own" ] && own=$((anon + file))
    fi
    sleep 0.02
  done
  wait "$pid" || true
  echo "peak_rss_kib=$hwm peak_own_kib=$own"
}

bank="$out/bank.tqb"
big="$out/bank-memory.tqb"
make_bank "$bank" $((size_kib * 1024))
make_bank "$big" $((memory_kib * 1024))
echo "machine: $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg)" | tee "$out/machine.txt"

echo "== Micro benchmarks"
"$bin/bench/tonquill_micro_bench" --benchmark_min_time=0.5 | tee "$out/micro.txt"

echo "== Turnaround, simulated board in process (${size_kib} KiB)"
for host in console qt; do
  "$bin/bench/tonquill_turnaround" "$bank" --host "$host" 2>/dev/null | tee -a "$out/turnaround.txt"
done

start_jack "$out/jackd.log"
echo "== JACK server $JACK_DEFAULT_SERVER and tonquill sim"
"$bin/cli/tonquill" sim >"$out/sim.log" 2>&1 &
sim_pid=$!
for _ in $(seq 50); do jack_lsp 2>/dev/null | grep -q 'Tonquill Sim USB' && break; sleep 0.1; done

declare -a r_console r_qt r_tonquill r_delay d_console d_qt cpu_console cpu_qt cpu_tonquill
for round in $(seq "$rounds"); do
  echo "== Round $round of $rounds over JACK (${size_kib} KiB)"
  floor=$("$bin/bench/tonquill_link_floor" "$bank")
  echo "$floor" | tee -a "$out/floor.txt"
  console=$("$bin/bench/tonquill_turnaround" "$bank" --host console --midi 2>/dev/null)
  echo "$console" | tee -a "$out/turnaround-jack.txt"
  qt=$("$bin/bench/tonquill_turnaround" "$bank" --host qt --midi 2>/dev/null)
  echo "$qt" | tee -a "$out/turnaround-jack.txt"
  TIMEFORMAT='%R %U %S'
  times=$({ time "$bin/cli/tonquill" upload "$bank" --yes --midi-out 'Tonquill Sim' \
    --midi-in 'Tonquill Sim' >"$out/upload.log" 2>&1; } 2>&1)
  read -r tonquill_s user system <<<"$times"
  echo "tonquill_upload_s=$tonquill_s user_s=$user system_s=$system" \
    "result=\"$(tail -1 "$out/upload.log")\"" | tee -a "$out/upload.txt"
  delay=$("$bin/bench/tonquill_link_floor" "$bank" --delay-ms "$delay_ms")
  echo "$delay" | tee -a "$out/floor.txt"

  total=$(field total_s "$floor")
  r_console+=("$(ratio "$(field update_s "$console")" "$total")")
  r_qt+=("$(ratio "$(field update_s "$qt")" "$total")")
  r_tonquill+=("$(ratio "$tonquill_s" "$total")")
  r_delay+=("$(ratio "$(field total_s "$delay")" "$total")")
  d_console+=("$(ratio "$(field data_phase_s "$console")" "$(field data_phase_s "$floor")")")
  d_qt+=("$(ratio "$(field data_phase_s "$qt")" "$(field data_phase_s "$floor")")")
  cpu_console+=("$(ratio "$(field cpu_s "$console")" "$(field update_s "$console")")")
  cpu_qt+=("$(ratio "$(field cpu_s "$qt")" "$(field update_s "$qt")")")
  cpu_tonquill+=("$(cpu_share "$user" "$system" "$tonquill_s")")
done

echo "== What a later reaction costs on this link: the floor client waiting after each answer"
for reaction in 0 10 50 100 150; do
  "$bin/bench/tonquill_link_floor" "$bank" --reaction-us "$reaction" | tee -a "$out/reaction.txt"
done

echo "== Several boards at once, each simulated in process behind a MIDI cable (${many_kib} KiB)"
"$bin/bench/tonquill_many_boards" --kib "$many_kib" 2>&1 >/dev/null | grep '^boards=' \
  | tee "$out/many-boards.txt"

echo "== Peak memory over JACK (${memory_kib} KiB)"
echo "tonquill_upload $(with_memory "$out/upload-memory.log" "$bin/cli/tonquill" upload "$big" \
  --yes --midi-out 'Tonquill Sim' --midi-in 'Tonquill Sim') result=\"$(tail -1 "$out/upload-memory.log")\"" \
  | tee -a "$out/memory.txt"
echo "qt_window $(with_memory "$out/qt-memory.log" "$bin/bench/tonquill_turnaround" "$big" \
  --host qt --midi) $(grep -o 'result=.*' "$out/qt-memory.log")" | tee -a "$out/memory.txt"

echo
echo "== Figures"
echo "| turnaround (answer in the ring -> next packet handed over) | median | p99 | max |"
echo "|---|---|---|---|"
turnaround_row "$(grep host=console "$out/turnaround.txt")" "console host, board in process"
turnaround_row "$(grep host=qt "$out/turnaround.txt")" "Qt host (offscreen), board in process"
turnaround_row "$(grep host=console "$out/turnaround-jack.txt" | tail -1)" "console host, JACK (last round)"
turnaround_row "$(grep host=qt "$out/turnaround-jack.txt" | tail -1)" "Qt host (offscreen), JACK (last round)"
echo
echo "Median over $rounds rounds:"
echo "| against the floor | console Update | Qt Update | tonquill upload | ${delay_ms} ms sender |"
echo "|---|---|---|---|---|"
echo "| whole upload / floor | $(median "${r_console[@]}") | $(median "${r_qt[@]}") |" \
  "$(median "${r_tonquill[@]}") | $(median "${r_delay[@]}") |"
echo "| data phase / floor's | $(median "${d_console[@]}") | $(median "${d_qt[@]}") | | |"
echo "| CPU time / wall time | $(median "${cpu_console[@]}") | $(median "${cpu_qt[@]}") |" \
  "$(median "${cpu_tonquill[@]}") | |"
