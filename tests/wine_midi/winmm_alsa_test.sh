#!/usr/bin/env bash
# tonquill.exe under Wine through the WinMM code, whose MIDI Wine's ALSA driver puts on the
# kernel's sequencer, to the Linux build's `tonquill sim --midi` (inside the test VM, where the
# sequencer is): `ports` marks the board's ports and names the board as Linux's tonquill does,
# and `identify` and `upload` of a preset print what Linux's tonquill prints.
#
# Usage: winmm_alsa_test.sh LINUX_TONQUILL TONQUILL_EXE WINE_PREFIX WORK_FOLDER
# WINE_PREFIX is the Windows build's own (a new one does not fit into the VM's memory); inside
# the VM its changes stay in the VM. Exits 77 (skipped) without the sequencer, Wine or the builds.
set -u
linux=$1 exe=$2 prefix=$3 work=$4
[[ -c /dev/snd/seq ]] || { echo "SKIPPED: no ALSA sequencer (a test of scripts/vm-test.sh)"; exit 77; }
command -v wine >/dev/null || { echo "SKIPPED: wine is not installed"; exit 77; }
for needed in "$linux" "$exe" "$prefix/system.reg"; do
    [[ -e $needed ]] || { echo "SKIPPED: no $needed; build the default and windows presets"; exit 77; }
done
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
mkdir -p "$work"
board=
# shellcheck disable=SC2317 # run on exit
cleanup() {
    [[ -n $board ]] && kill "$board" 2>/dev/null && wait "$board" 2>/dev/null
    wineserver -k 2>/dev/null
}
trap cleanup EXIT
# Wine's services keep the output of the program that started them: /dev/null's.
wineserver -p </dev/null >/dev/null 2>&1
wine "$exe" --version </dev/null >/dev/null 2>&1

"$linux" sim --midi "Tonquill Sim USB" >"$work/board.log" 2>&1 &
board=$!
for _ in $(seq 100); do
    grep -q '^MIDI ports: ' "$work/board.log" && break
    sleep 0.1
done
grep -q '^MIDI ports: ' "$work/board.log" || { cat "$work/board.log"; exit 1; }
"$linux" preset write "$work/demo.TQP" ReverbType=4 GeneralOutputLevel=70 >/dev/null || exit 1

failures=0
# Runs COMMAND... of tonquill.exe; its output (CR LF made LF) in $work/windows.out. Wine 8.0's
# ALSA driver faults in its MIDI notify thread as the process ends, now and then, which kills
# Wine's own process with SIGSEGV (exit code 139) once the program has done its work; a fault
# of the program itself would end it with 0xC0000005 instead. That death is told, not failed.
run_windows() {
    wine "$exe" "$@" </dev/null >"$work/windows.raw" 2>"$work/windows.err"
    local code=$?
    tr -d '\r' <"$work/windows.raw" >"$work/windows.out"
    if [[ $code == 139 ]]; then
        echo "note: Wine was killed by SIGSEGV as tonquill.exe $1 ended (its ALSA driver's notify thread)"
        code=0
    fi
    return "$code"
}
# The times a result line tells are whole calendar seconds, which two runs of the same upload
# need not share: "in 1 s" and "in less than 1 second" alike become "in <time>".
without_times() {
    sed -i -E 's/ in (less than 1 second|[0-9]+ s)/ in <time>/g' "$@"
}
expect_same() { # WHAT LINUX-ARGS... -- WINDOWS-ARGS...
    local what=$1 linux_args=() windows_args=()
    shift
    while [[ $1 != -- ]]; do linux_args+=("$1"); shift; done
    shift
    windows_args=("$@")
    "$linux" "${linux_args[@]}" >"$work/linux.out" 2>&1
    local linux_code=$?
    run_windows "${windows_args[@]}"
    local windows_code=$?
    without_times "$work/linux.out" "$work/windows.out"
    if [[ $linux_code != "$windows_code" ]] || ! cmp -s "$work/linux.out" "$work/windows.out"; then
        echo "FAILED: $what: tonquill.exe (exit code $windows_code) and tonquill (exit code $linux_code) differ:"
        diff "$work/linux.out" "$work/windows.out"
        cat "$work/windows.err"
        failures=$((failures + 1))
    fi
}

run_windows ports || { cat "$work/windows.out" "$work/windows.err"; exit 1; }
for kind in outputs inputs; do
    marked=$(sed -n "/^MIDI $kind:/,/^[A-Z]/p" "$work/windows.out" | grep '^  \* ')
    [[ $marked == *"Tonquill Sim USB"* ]] ||
        { echo "FAILED: the marked MIDI $kind are not the board's: '$marked'"; failures=$((failures + 1)); }
done
named=$(tail -n 1 "$work/windows.out")
[[ $named == "$("$linux" ports | tail -n 1)" ]] ||
    { echo "FAILED: ports names '$named'"; failures=$((failures + 1)); }
expect_same identify identify -- identify
expect_same "upload of a preset" upload "$work/demo.TQP" --yes -- upload "Z:$work/demo.TQP" --yes
((failures == 0)) && echo "tonquill.exe through WinMM and Wine's ALSA driver: ports, identify and upload as on Linux"
exit $((failures > 0))
