#!/usr/bin/env bash
# The X server of the Win32 window tests, and their runs on it:
#   display.sh start FILE PREFIX          starts Xvfb on a free display, its number into FILE
#   display.sh run FILE PREFIX COMMAND... runs COMMAND with DISPLAY and WINEPREFIX set
#   display.sh stop FILE PREFIX           ends the prefix's Wine server and the X server
set -euo pipefail
action=$1 file=$2 prefix=$3
shift 3
case $action in
  start)
    exec 3>"$file.tmp"
    setsid Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
    echo $! >"$file.pid"
    for _ in $(seq 100); do
      [ -s "$file.tmp" ] && break
      sleep 0.05
    done
    [ -s "$file.tmp" ] || { echo "Xvfb did not start" >&2; exit 1; }
    mv "$file.tmp" "$file"
    ;;
  run)
    # Without the fixture (a listing of the tests, a run of one case by hand) no display.
    [ -s "$file" ] && export DISPLAY=":$(cat "$file")"
    export WINEPREFIX=$prefix
    exec "$@"
    ;;
  stop)
    WINEPREFIX=$prefix wineserver -k 2>/dev/null || true
    [ -s "$file.pid" ] && kill "$(cat "$file.pid")" 2>/dev/null || true
    rm -f "$file" "$file.pid"
    ;;
esac
