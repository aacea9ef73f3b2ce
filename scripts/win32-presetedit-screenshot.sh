#!/usr/bin/env bash
# A screenshot of presetedit.exe under Wine, as a file manager starts it with a preset, into
# docs/screenshots/presetedit-win32.png: on an Xvfb display and in a copy of the window tests'
# Wine prefix (which holds Wine's fonts) of its own, in a Wine desktop, which draws the window's
# frame and caption as Windows does.
#   bash scripts/win32-presetedit-screenshot.sh [BUILD_DIR]     (default build/windows)
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build/windows}")
export WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=
if [ -z "${TONQUILL_SCREENSHOT_DISPLAY:-}" ]; then
  template=$build/tests/win32_loader/wineprefix
  [ -f "$template/system.reg" ] || { echo "no Wine prefix in $template: build it first" >&2; exit 1; }
  exec env TONQUILL_SCREENSHOT_DISPLAY=1 \
    bash tests/win32_presetedit/on_own_display.sh "$template" bash "$0" "$build"
fi

scratch=$(mktemp -d)
program=""
cleanup() {
  if [ -n "$program" ]; then kill "$program" 2>/dev/null || true; fi
  rm -rf "$scratch"
}
trap cleanup EXIT

# A preset where a user keeps them, with a name of the kind file managers pass, spaces and all.
preset='C:\users\Public\Documents\Warm Hall.TQP'
wine "$build/cli/tonquill.exe" preset write "$preset" --include all ReverbType=4 ReverbTime=90 \
  ChorusOnOff=0 EqLowGain=80 >/dev/null

# The desktop holds the window (685 x 666 at left 30, top 30, wider where the font is) with a margin.
size=800x740
wine explorer /desktop=presetedit,$size "$build/win32/presetedit/presetedit.exe" "$preset" \
  >"$scratch/out" 2>&1 &
program=$!
# Drawn is not yet painted: grab until two grabs in a row agree.
shot=docs/screenshots/presetedit-win32.png
mkdir -p docs/screenshots
sleep 2
import -window root -crop "$size+0+0" +repage "$scratch/last.png"
for _ in $(seq 100); do
  sleep 0.2
  import -window root -crop "$size+0+0" +repage "$scratch/next.png"
  if cmp -s "$scratch/last.png" "$scratch/next.png" &&
     [ "$(convert "$scratch/last.png" -format '%k' info:)" -gt 16 ]; then
    break
  fi
  mv "$scratch/next.png" "$scratch/last.png"
done
mv "$scratch/last.png" "$shot"
if grep -qx "Read Failed." "$scratch/out"; then
  echo "presetedit.exe could not read $preset" >&2
  exit 1
fi
echo "$shot: presetedit.exe with $preset"
