#!/usr/bin/env bash
# Screenshots of boardload.exe under Wine: the loader's window with a preset chosen on its
# command line and the simulated board found, and its About box (F1), into
# docs/screenshots/boardload-win32.png and boardload-win32-about.png. The board is the Linux
# build's `tonquill sim --serial` on a pseudo-terminal that the Wine prefix names COM1, the
# port the window chooses first when Wine offers no MIDI device; Wine draws the windows in a
# desktop of its own, with their title bars, on an X server of the script's own.
#   bash scripts/screenshots-win32.sh [WINDOWS_BUILD [LINUX_BUILD]]   (build/windows, build/default)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/windows}
host=${2:-build/default}/cli/tonquill
[ -x "$host" ] || { echo "no Linux build of tonquill at $host: build the default preset first" >&2; exit 1; }
# The window tests' prefix: Wine's fonts are in it, the dialogs' MS Sans Serif among them.
export WINEPREFIX=$PWD/$build/tests/win32_loader/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=
scratch=$(mktemp -d)
pids=()
cleanup() {
  wine reg delete 'HKLM\Software\Wine\Ports' /v COM1 /f >/dev/null 2>&1 || true
  wineserver -k 2>/dev/null || true
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$scratch" "${presets:-}"
}
trap cleanup EXIT

exec 3>"$scratch/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -s "$scratch/display" ] && break; sleep 0.05; done
export DISPLAY=:$(cat "$scratch/display")

"$host" sim --serial >"$scratch/board.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do grep -q '^serial port: ' "$scratch/board.log" && break; sleep 0.1; done
pts=$(sed -n 's/^serial port: //p' "$scratch/board.log")
# The Wine server would take the terminal as its controlling one: a session of its own holds it.
setsid -f sh -c 'exec 3<"$1"; exec sleep 600 <&3 3<&-' sh "$pts"
ln -s "$pts" "$scratch/com1"
wineserver -k 2>/dev/null || true
wine reg add 'HKLM\Software\Wine\Ports' /v COM1 /d "$scratch/com1" /f >/dev/null 2>&1
wineserver -w

# A preset where a user keeps them: the window shows its path, and a temporary folder's random
# name is no user's. The folder goes again at the end.
presets="$HOME/Tonquill Presets"
[ ! -e "$presets" ] || { echo "$presets is there already; the script makes it" >&2; exit 1; }
mkdir -p "$presets"
preset="$presets/Warm Hall.TQP"
"$host" preset write "$preset" --include all ReverbType=4 ReverbTime=90 >/dev/null
wine explorer /desktop=shots,720x520 "$build/win32/boardload/boardload.exe" "$(winepath -w "$preset")" \
  >"$scratch/out" 2>&1 &
pids+=($!)

# A grab of Wine's desktop once two in a row agree, cut to the windows on it.
grab() {
  local shot=$1
  import -window root "$scratch/last.png"
  for _ in $(seq 60); do
    sleep 0.5
    import -window root "$scratch/now.png"
    cmp -s "$scratch/last.png" "$scratch/now.png" && break
    mv "$scratch/now.png" "$scratch/last.png"
  done
  convert "$scratch/last.png" -crop 720x520+0+0 +repage -trim +repage "$shot"
}
sleep 4
mkdir -p docs/screenshots
grab docs/screenshots/boardload-win32.png
desktop=$(xdotool search --name 'shots' | head -n 1)
xdotool windowfocus --sync "$desktop" key F1
sleep 1
grab "$scratch/both.png"
# The About box over the window: from the top of its title bar, the first row below the window's
# own title bar that is mostly blue (the one active caption), to the bottom of where the two grabs differ (the window's own changes, its caption gone
# inactive and its focus mark hidden, lie above).
below=24
rows=$(($(identify -format %h "$scratch/both.png") - below))
top=$(convert "$scratch/both.png" -crop +0+$below +repage -fx 'b > r + 0.25 ? 1 : 0' \
  -colorspace gray -scale "1x$rows!" -depth 8 txt:- | awk -F'[,: ()]+' '!seen && NR > 1 && $3 > 100 { seen = 1; print $2 }')
top=$((top + below))
IFS='x+' read -r width height left diff_top <<<"$(convert docs/screenshots/boardload-win32.png \
  "$scratch/both.png" -compose difference -composite -colorspace gray -threshold 0 -format '%@' info:)"
convert "$scratch/both.png" -crop "${width}x$((diff_top + height - top))+${left}+${top}" +repage \
  docs/screenshots/boardload-win32-about.png
echo "docs/screenshots/boardload-win32.png, docs/screenshots/boardload-win32-about.png"
