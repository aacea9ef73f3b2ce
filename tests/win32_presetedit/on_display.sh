#!/usr/bin/env bash
# Runs a command on a virtual display of its own:  on_display.sh COMMAND [ARGUMENTS...]
# Xvfb picks a free display and says which (-displayfd); the command gets it as DISPLAY.
set -u
fifo=$(mktemp -u)
mkfifo "$fifo"
exec 3<>"$fifo"
rm -f "$fifo"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 2>/dev/null &
server=$!
trap 'kill "$server" 2>/dev/null; wait "$server" 2>/dev/null' EXIT
if ! read -r -t 30 display <&3; then
  echo "on_display.sh: Xvfb gave no display within 30 s" >&2
  exit 1
fi
DISPLAY=:$display "$@"
