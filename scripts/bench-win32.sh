#!/usr/bin/env bash
# The Win32 window's figures under Wine (bench/README.md, "The Win32 window"): boardload.exe's
# size, and from bench/win32_window_main.cpp the time from the process's start to the board
# found, the CPU of a wait with nothing to do and of one Update of a 16 KiB sound bank behind a
# MIDI cable; the Wine server's CPU meanwhile beside the program's own (the window's messages
# go through it). ROUNDS rounds on an X server of the script's own.
#   ROUNDS=3 bash scripts/bench-win32.sh [BUILD_DIR]     (default build/windows)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/windows}
rounds=${ROUNDS:-3}
. scripts/bench-common.sh
# The window tests' prefix: Wine's fonts are in it.
export WINEPREFIX=$PWD/$build/tests/win32_loader/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=
scratch=$(mktemp -d)
xvfb=
cleanup() {
  wineserver -k 2>/dev/null || true
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT
exec 3>"$scratch/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 100); do [ -s "$scratch/display" ] && break; sleep 0.05; done
export DISPLAY=:$(cat "$scratch/display")

echo "boardload.exe: $(stat -c %s "$build/win32/boardload/boardload.exe") bytes"
make_bank "$scratch/bank.TQB" 16384
ticks=$(getconf CLK_TCK)
# The prefix's own server works in a folder named by the prefix's device and inode; other
# prefixes' servers on the machine are left out.
server_dir=$(printf 'server-%s-%x' "$(stat -c %D "$WINEPREFIX")" "$(stat -c %i "$WINEPREFIX")")
server_cpu() { # the prefix's Wine server's user and system time, in seconds
  local pid
  for pid in $(pgrep -x 'wineserver(64)?'); do
    if [ "$(basename "$(readlink "/proc/$pid/cwd")")" = "$server_dir" ]; then
      awk -v t="$ticks" '{ print ($14 + $15) / t }' "/proc/$pid/stat"
      return
    fi
  done
  echo 0
}
for round in $(seq "$rounds"); do
  wineserver -p
  sleep 1
  before=$(server_cpu)
  wine "$build/bench/tonquill_win32_window.exe" "$(winepath -w "$scratch/bank.TQB")" 5 2>/dev/null |
    grep -v '^Firmware\|^board found' | sed "s/^/round $round: /"
  echo "round $round: Wine server: $(awk -v a="$before" -v b="$(server_cpu)" 'BEGIN { printf "%.3f", b - a }') s of CPU over the run"
  wineserver -k
done
