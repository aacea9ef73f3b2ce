#!/usr/bin/env bash
# How soon `tonquill upload` ends after a Ctrl-C in each of its waits, and how soon a wait of the
# loader's window ends after Escape, over a JACK server of its own (dummy driver) to `tonquill
# sim --midi`. A round of a wait starts a board that holds the upload in it, waits for the line
# that says the upload is there, lets the wait run on a while, sends SIGINT and takes the wall
# time from the signal to the process's end, and its exit code. A round in the window
# (tonquill_window_cancel) does the same with an Escape and times it in the window's program.
#
#   bash scripts/bench-cancel.sh          # 10 rounds of every wait (about 5 minutes)
#   ROUNDS=3 bash scripts/bench-cancel.sh
#
# Prints the tables of bench/README.md; the raw lines land in build/bench/cancel.txt and
# build/bench/window-cancel.txt.
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${ROUNDS:-10}

source scripts/bench-common.sh
build_default
tonquill=build/default/cli/tonquill
window=build/default/bench/tonquill_window_cancel
out=build/bench
mkdir -p "$out"
rm -f "$out/cancel.txt" "$out/window-cancel.txt"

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

# Starts the board, with the options given, that holds the upload in a wait; its id lands in
# sim_pid.
start_board() {
  # shellcheck disable=SC2086 # the options are words
  "$tonquill" sim --midi "$board" $1 >"$board_log" 2>&1 &
  sim_pid=$!
  wait_for_wait "$board_log" 'MIDI ports: '
}

# Milliseconds between two readings of $EPOCHREALTIME without their decimal point.
elapsed_ms() { awk -v us=$(($2 - $1)) 'BEGIN {printf "%.1f", us / 1000}'; }

# One round: ms, the time from the SIGINT to the upload's end, its exit code, and jack_ms, how
# long a JACK client takes right after it (jack_lsp: opens, lists the ports, closes), which
# shows whether the upload left the server in order.
cancel_round() {
  local options=$1 file=$2 log=$3 line=$4 settle=$5
  start_board "$options"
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

# One round in the window: window_line, the key=value line of tonquill_window_cancel, which
# posts the Escape once the status box has shown the wait's line for the settle time.
window_round() {
  local options=$1 file=$2 line=$3 settle=$4
  start_board "$options"
  local margin_ms
  margin_ms=$(awk -v s="$settle" 'BEGIN {print s * 1000}')
  if ! "$window" "$file" --text "$line" --margin-ms "$margin_ms" >"$upload_log" 2>&1; then
    cat "$upload_log" "$board_log" >&2
    exit 1
  fi
  stop_process "$sim_pid"
  sim_pid=""
  window_line=$(grep '^text=' "$upload_log")
}

# What ended a window's wait: the abort question, or the Update's end with the restart not
# checked (anything else is shown as the status box's text).
window_ending() {
  if [ "$(field ended_by "$1")" = question ]; then
    echo "abort question"
  elif grep -qF 'was not checked.' <<<"$1"; then
    echo "Update ended, restart not checked"
  else
    sed -n 's/.*result="\(.*\)"$/\1/p' <<<"$1"
  fi
}

# The median and the maximum of the delays given, as two cells of a table row.
delay_cells() { echo "$(median "$@") ms | $(maximum "$@") ms"; }
# Whether the largest of the delays given meets the target of 100 ms.
verdict() { awk -v ms="$(maximum "$@")" 'BEGIN {print (ms <= 100 ? "met" : "missed")}'; }
# A table's title and head, its columns given as one text ("| a | b |").
table_head() {
  echo
  echo "== $1"
  echo "$2"
  echo "${2//[^|]/-}"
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

table_head "Figures ($rounds rounds, from the SIGINT to the end of tonquill upload)" \
  "| wait | median | max | exit code | target 100 ms | jack_lsp right after (median) |"
for wait in "${waits[@]}"; do
  name=${wait%%|*}
  # shellcheck disable=SC2086 # the lists are words
  echo "| $name | $(delay_cells ${delays[$name]}) |" \
    "$(printf '%s\n' ${codes[$name]} | sort -u | paste -sd/) | $(verdict ${delays[$name]}) |" \
    "$(median ${jack_delays[$name]}) ms |"
done

# The window: every wait of an update's phases (the detection at start-up is none).
declare -A window_delays window_takes window_endings
for round in $(seq "$rounds"); do
  echo "== Window round $round of $rounds"
  for wait in "${waits[@]:1}"; do
    IFS='|' read -r name options file _ line settle <<<"$wait"
    window_round "$options" "$file" "$line" "$settle"
    echo "wait=\"$name\" round=$round $window_line" | tee -a "$out/window-cancel.txt"
    window_delays[$name]+=" $(field ms "$window_line")"
    window_takes[$name]+=" $(field taken_ms "$window_line")"
    window_endings[$name]+="$(window_ending "$window_line")"$'\n'
  done
done

table_head "Figures in the window ($rounds rounds, from the Escape posted to the end of the wait)" \
  "| wait | median | max | the wait ended with | target 100 ms | Escape taken (median) |"
for wait in "${waits[@]:1}"; do
  name=${wait%%|*}
  # shellcheck disable=SC2086 # the lists are words
  echo "| $name | $(delay_cells ${window_delays[$name]}) |" \
    "$(sort -u <<<"${window_endings[$name]%$'\n'}" | paste -sd/) |" \
    "$(verdict ${window_delays[$name]}) | $(median ${window_takes[$name]}) ms |"
done
