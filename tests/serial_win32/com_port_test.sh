#!/usr/bin/env bash
# tonquill.exe under Wine over a COM port: the Linux build's `tonquill sim --serial` makes the
# board on a host pseudo-terminal, which Wine's port table announces as COM5 (the registry's
# SERIALCOMM, a DOS device), and the Windows serial adapter reaches it as \\.\COM5. Each case
# starts a board, runs one tonquill.exe command over COM5 and checks its exit code and output;
# the last one kills the board in the middle of a transfer. PORT_TESTS (port_table_test.cpp) checks
# the adapter's view of the port table first.
#
# Usage: com_port_test.sh TONQUILL_EXE PORT_TESTS LINUX_TONQUILL WORK_FOLDER
# Exits 77 (skipped) without the Linux build's tonquill or without Wine.
set -u

exe=$1
port_tests=$2
host=$3
work=$4
if [[ ! -x $host ]]; then
    echo "SKIPPED: no Linux build of tonquill at $host; build the default preset first"
    exit 77
fi
if ! command -v wine >/dev/null || ! command -v setsid >/dev/null; then
    echo "SKIPPED: wine or setsid is not installed"
    exit 77
fi

# A prefix of this test's own: the port table changes, and Wine reads it when its server starts.
# Console programs need neither Wine's .NET nor its browser engine.
export WINEDEBUG=-all WINEPREFIX=$work/wineprefix WINEDLLOVERRIDES=mscoree,mshtml=
# Wine, started again when it ended before the program ran (as for every Windows test).
wine_run=$(dirname "$0")/../../cmake/wine_run.sh
mkdir -p "$work"
com5=$work/com5 # Wine's COM5: a link to the pseudo-terminal of the board that runs now
board_pid=
stop_board() {
    [[ -n $board_pid ]] || return 0
    kill "$board_pid" 2>/dev/null
    wait "$board_pid" 2>/dev/null
    board_pid=
}
# shellcheck disable=SC2317 # run on exit
cleanup() {
    stop_board
    wineserver -k 2>/dev/null
}
trap cleanup EXIT

if ! grep -qF "\"COM5\"=\"$com5\"" "$WINEPREFIX/system.reg" 2>/dev/null; then
    wine reg add 'HKLM\Software\Wine\Ports' /v COM5 /d "$com5" /f >"$work/prefix.log" 2>&1 ||
        { cat "$work/prefix.log"; exit 1; }
    wineserver -w
fi
# One server for every case, its output away from ctest's.
wineserver -p </dev/null >/dev/null 2>&1

"$host" preset write "$work/demo.TQP" ReverbType=4 GeneralOutputLevel=70 >/dev/null || exit 1
# Long enough to be in the middle of its transfer when the board goes: 0x10000 words.
{ printf '\x11'; head -c 131071 /dev/zero | tr '\0' '\125'; } >"$work/long.bin"

# Starts `tonquill sim --serial OPTIONS...` and points COM5 at its pseudo-terminal.
start_board() {
    "$host" sim --serial "$@" >"$work/board.log" 2>&1 &
    board_pid=$!
    local pts=
    for _ in $(seq 100); do
        pts=$(sed -n 's/^serial port: //p' "$work/board.log")
        [[ -n $pts ]] && break
        sleep 0.1
    done
    [[ -n $pts ]] || { cat "$work/board.log"; return 1; }
    ln -sfn "$pts" "$com5"
    # wineserver would take the terminal as its controlling one and be hung up when the board
    # closes it. A session of its own holds it first (and is hung up instead).
    rm -f "$work/held"
    # shellcheck disable=SC2016 # the holder's own arguments
    setsid -f sh -c 'exec 3<"$1"; : >"$2"; exec sleep 600 <&3 3<&-' sh "$pts" "$work/held"
    for _ in $(seq 50); do
        [[ -e $work/held ]] && return 0
        sleep 0.1
    done
    return 1
}

failures=0
fail() {
    echo "FAILED: $1"
    echo "--- output:"
    cat "$work/out.txt"
    echo "--- board:"
    cat "$work/board.log" 2>/dev/null
    failures=$((failures + 1))
}

timeout -k 5 60 bash "$wine_run" wine "$port_tests" >"$work/out.txt" 2>&1 || fail "the adapter's port table"

# A host path as Windows programs see it: on drive Z:, the host's root.
windows_path() {
    local path=$1
    echo "Z:${path//\//\\}"
}

# Runs tonquill.exe with the given arguments (DEMO and LONG stand for the files), bounded so that
# a hang fails the case.
run_exe() {
    local arguments=()
    for word in "$@"; do
        case $word in
        DEMO) arguments+=("$(windows_path "$work/demo.TQP")") ;;
        LONG) arguments+=("$(windows_path "$work/long.bin")") ;;
        *) arguments+=("$word") ;;
        esac
    done
    timeout -k 5 90 bash "$wine_run" wine "$exe" "${arguments[@]}" >"$work/out.txt" 2>&1
}

# name | board options | tonquill.exe command | exit code | texts expected in its output, and
# in the board's log after it, separated by ';'
cases=(
    "identify||identify --serial COM5|0|Firmware version= 1.05"
    "listed||ports|0|    COM5   \\\\.\\COM5"
    "named with its device path|--version 2.01|identify --serial \\\\.\\COM5|0|Firmware version= 2.01"
    "upload with the speed change|--baud-swap|upload DEMO --serial COM5|0|Swapping BaudRate to 115200 ...;0x3A words written into memory in ;now listening at 115200 baud"
    "NACKs, then the packet taken|--nack-packet 1:3|upload DEMO --serial COM5|0|0x3A words written into memory in ;packet 1 at 0x00070000, 128 words, sending 4 -> ACK"
    "NACK storm|--nack-every|upload DEMO --serial COM5|5|NACK received 21 consecutively !"
    "no such port||identify --serial COM9|2|There is no serial device COM9."
    "a file is no port||identify --serial DEMO|2|cannot be opened: it is in use, or it is no terminal."
)

for entry in "${cases[@]}"; do
    IFS='|' read -r name options command code texts <<<"$entry"
    # shellcheck disable=SC2086 # the options and the command are words
    start_board $options || { fail "$name: the board did not start"; continue; }
    # shellcheck disable=SC2086
    run_exe $command
    got=$?
    stop_board
    [[ $got == "$code" ]] || { fail "$name: exit code $got, not $code"; continue; }
    IFS=';' read -ra wanted <<<"$texts"
    for text in "${wanted[@]}"; do
        grep -qF -- "$text" "$work/out.txt" "$work/board.log" || fail "$name: no \"$text\""
    done
done

# The board goes in the middle of a transfer at 115200 baud: the upload ends with the loader's
# timeout and exit code 5, not a hang.
name="the board vanishes"
if start_board --code 0x05 --baud-swap; then
    run_exe upload LONG --address 0x100000 --packet-size 2 --serial COM5 &
    upload_pid=$!
    for _ in $(seq 300); do
        grep -qF "downloading into memory ...  (0x" "$work/out.txt" 2>/dev/null && break
        sleep 0.1
    done
    kill -KILL "$board_pid"
    wait "$board_pid" 2>/dev/null
    board_pid=
    wait "$upload_pid"
    got=$?
    if [[ $got != 5 ]]; then
        fail "$name: exit code $got, not 5"
    elif ! grep -qF "! Timeout encountered ! (@ [0x10" "$work/out.txt"; then
        fail "$name: no timeout text"
    fi
else
    fail "$name: the board did not start"
fi

((failures == 0)) && echo "all COM port cases passed"
exit $((failures > 0))
