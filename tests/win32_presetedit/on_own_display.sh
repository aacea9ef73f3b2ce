#!/usr/bin/env bash
# Runs a Windows program's windows on a display and in a Wine prefix of their own:
#   on_own_display.sh PREFIX COMMAND [ARGUMENTS...]
# Xvfb picks a free display and says which (-displayfd); the command gets it as DISPLAY. Its
# screen has room for the window at one and a half times its size. Wine's desktop belongs to the
# first program of a prefix: one started without a display (a console test in the shared
# prefix) leaves no window to be made there. So the command runs in a copy of PREFIX, which goes
# at the end with its Wine server.
set -u
template=$1
shift
scratch=$(mktemp -d)
fifo=$scratch/display
mkfifo "$fifo"
exec 3<>"$fifo"
Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp 2>/dev/null &
server=$!
finish() {
  WINEPREFIX=$scratch/prefix wineserver -k 2>/dev/null
  kill "$server" 2>/dev/null
  wait "$server" 2>/dev/null
  rm -rf "$scratch"
}
trap finish EXIT
if ! read -r -t 30 display <&3; then
  echo "on_own_display.sh: Xvfb gave no display within 30 s" >&2
  exit 1
fi
cp -a "$template" "$scratch/prefix"
DISPLAY=:$display WINEPREFIX=$scratch/prefix "$@"
