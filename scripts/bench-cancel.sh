#!/usr/bin/env bash
# How soon `tonquill upload` ends after a Ctrl-C in each of its waits, over a JACK server of its
# own (dummy driver) to `tonquill sim --midi`. A round of a wait starts a board that holds the
# upload in it, waits for the line that says the upload is there, lets the wait run on a while,
# sends SIGINT and takes the wall time from the signal to the process's end, and its exit code.
#
#   bash scripts/bench-cancel.sh          # 10 rounds of every wait (about 2.5 minutes)
#   ROUNDS=3 bash scripts/bench-cancel.sh
#
# Prints the table of bench/README.md; the raw lines land in build/bench/cancel.txt.
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${ROUNDS:-10}

source scripts/bench-common.sh
build_default
tonquill=build/default/cli/tonquill
out=build/bench
mkdir -p "$out"
rm -f "$out/cancel.txt"

jack_pid=""
sim_pid=""
upload_pid=""
trap 'stop_process "$upload_pid"; stop_process "$sim_pid"; stop_process "$jack_pid"' EXIT
start_jack "$out/jackd-cancel.log"
echo "machine: $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg)" | tee "$out/cancel.txt"

bank="$out/cancel-bank.tqb"
firmware="$out/cancel-firmware.bin"
make_bank "$bank" 4096
make_firmware "$firmware" V2.01
board="Tonquill Cancel USB"
board_log="$out/cancel-sim.log"
upload_log="$out/cancel-upload.log"

# Each wait: its name, the board's options, the file, whose log tells that the upload is in the
# wait (the upload's or the board's), the text of that line, and how long the wait runs before
# the Ctrl-C (the identity waits last 400 ms; the others seconds).
waits=(
  "detection|--no-identity|$bank|board|identity request -> no reply|0.15"
  "identification|--identity-replies 1|$bank|upload|Requesting Target IDs|0.15"
  "erasure|--slow-erase 5000|$bank|upload|Wait Flash(s) to be erased|0.3"
  "packet answer|--silent-packet 2|$bank|upload|downloading into memory ...  (0x|0.3"
  "restart wait|--device 25 --model 35 --restart-ms 1000|$firmware|upload|Waiting some seconds|0.3"
)

# Waits for the line that says the upload is in the wait; without it, shows both logs and ends.
wait_for_wait() {
  wait_for_line "$1" "$2" 30 && return 0
  echo "no \"$2\" in $1" >&2
  cat "$upload_log" "$board_log" >&2
  exit 1
}

# Milliseconds between two readings of $EPOCHREALTIME without their decimal point.
elapsed_ms() { awk -v us=$(($2 - $1)) 'BEGIN {printf "%.1f", us / 1000}'; }

# One round: ms, the time from the SIGINT to the upload's end, its exit code, and jack_ms, how
# long a JACK client takes right after it (jack_lsp: opens, lists the ports, closes), which
# shows whether the upload left the server in order.
cancel_round() {
  local options=$1 file=$2 log=$3 line=$4 settle=$5
  # shellcheck disable=SC2086 # the options are words
  "$tonquill" sim --midi "$board" $options >"$board_log" 2>&1 &
  sim_pid=$!
  wait_for_wait "$board_log" 'MIDI ports: '
  # A script's background job has SIGINT ignored; a Ctrl-C on a terminal finds it at its default.
  env --default-signal=INT "$tonquill" upload "$file" --yes --midi-out "$board" \
    --midi-in "$board" >"$upload_log" 2>&1 &
  upload_pid=$!
  if [ "$log" = board ]; then log=$board_log; else log=$upload_log; fi
  wait_for_wait "$log" "$line"
  sleep "$settle"
  local sent=${EPOCHREALTIME/[.,]/}
  kill -INT "$upload_pid"
  code=0
  wait "$upload_pid" || code=$?
  local ended=${EPOCHREALTIME/[.,]/}
  upload_pid=""
  jack_lsp >/dev/null
  local listed=${EPOCHREALTIME/[.,]/}
  stop_process "$sim_pid"
  sim_pid=""
  ms=$(elapsed_ms "$sent" "$ended")
  jack_ms=$(elapsed_ms "$ended" "$listed")
}

declare -A delays codes jack_delays
for round in $(seq "$rounds"); do
  echo "== Round $round of $rounds"
  for wait in "${waits[@]}"; do
    IFS='|' read -r name options file log line settle <<<"$wait"
    cancel_round "$options" "$file" "$log" "$line" "$settle"
    echo "wait=\"$name\" round=$round ms=$ms exit=$code jack_ms=$jack_ms" | tee -a "$out/cancel.txt"
    delays[$name]+=" $ms"
    codes[$name]+=" $code"
    jack_delays[$name]+=" $jack_ms"
  done
done

echo
echo "== Figures ($rounds rounds, from the SIGINT to the end of tonquill upload)"
echo "| wait | median | max | exit code | target 100 ms | jack_lsp right after (median) |"
echo "|---|---|---|---|---|---|"
for wait in "${waits[@]}"; do
  name=${wait%%|*}
  # shellcheck disable=SC2086 # the lists are words
  worst=$(maximum ${delays[$name]})
  verdict=$(awk -v ms="$worst" 'BEGIN {print (ms <= 100 ? "met" : "missed")}')
  # shellcheck disable=SC2086
  echo "| $name | $(median ${delays[$name]}) ms | $worst ms |" \
    "$(printf '%s\n' ${codes[$name]} | sort -u | paste -sd/) | $verdict |" \
    "$(median ${jack_delays[$name]}) ms |"
done
