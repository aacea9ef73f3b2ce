#!/usr/bin/env bash
# Screenshots of both windows as a file manager starts them: the build installed into a scratch
# prefix, each installed menu entry's Exec line run with %f replaced by a preset file (the type
# both entries open), under Xvfb; each window is grabbed once it is mapped and painted, into
# docs/screenshots/presetedit.png and boardload.png.
#   bash scripts/screenshots.sh [BUILD_DIR]     (default build/default)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/default}
# One X server for both windows; the script runs again inside it.
if [ -z "${TONQUILL_SCREENSHOTS_INSIDE:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x800x24" env TONQUILL_SCREENSHOTS_INSIDE=1 bash "$0" "$build"
fi

scratch=$(mktemp -d)
program=""
# A preset where a user keeps them, with a name of the kind file managers pass, spaces and all:
# the loader shows its path, and a temporary folder's random name is no user's. The folder goes
# again at the end if the script made it.
presets=$HOME/Presets
preset="$presets/Warm Hall.TQP"
[ ! -e "$preset" ] || { echo "$preset is there already; the script writes a preset of its own" >&2; exit 1; }
made_presets=""
[ -d "$presets" ] || { mkdir -p "$presets"; made_presets=1; }
cleanup() {
  if [ -n "$program" ]; then kill "$program" 2>/dev/null || true; fi
  rm -rf "$scratch"
  rm -f "$preset"
  if [ -n "$made_presets" ]; then rmdir "$presets"; fi
}
trap cleanup EXIT
prefix=$scratch/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
export PATH=$prefix/bin:$PATH XDG_DATA_DIRS=$prefix/share:${XDG_DATA_DIRS:-/usr/local/share:/usr/share}
# No MIDI system to wait for or to print about: the windows show their lists empty.
export JACK_NO_START_SERVER=1 JACK_DEFAULT_SERVER=tonquill-screenshots
# Qt's own, or it says that it made one up.
export XDG_RUNTIME_DIR=$scratch/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"

tonquill preset write "$preset" --include all ReverbType=4 ReverbTime=90 ChorusOnOff=0 \
  EqLowGain=80 >/dev/null

mkdir -p docs/screenshots
for id in org.tonquill.presetedit org.tonquill.boardload; do
  entry=$prefix/share/applications/$id.desktop
  read -ra words <<<"$(sed -n 's/^Exec=//p' "$entry")"
  command=()
  for word in "${words[@]}"; do
    [ "$word" = %f ] && word=$preset
    command+=("$word")
  done
  "${command[@]}" >"$scratch/out" 2>&1 &
  program=$!
  window=$(timeout 30 xdotool search --sync --onlyvisible --pid "$program" | head -n 1) ||
    { echo "$id: no window within 30 s" >&2; cat "$scratch/out" >&2; exit 1; }
  # Mapped is not yet painted: grab until two grabs in a row agree.
  shot=docs/screenshots/${command[0]}.png
  import -window "$window" "$scratch/last.png"
  for _ in $(seq 50); do
    sleep 0.1
    import -window "$window" "$scratch/next.png"
    cmp -s "$scratch/last.png" "$scratch/next.png" && break
    mv "$scratch/next.png" "$scratch/last.png"
  done
  mv "$scratch/last.png" "$shot"
  kill "$program"
  wait "$program" 2>/dev/null || true
  program=""
  if [ -s "$scratch/out" ]; then
    echo "$id said:" >&2
    cat "$scratch/out" >&2
  fi
  # The editor says so on standard output when it could not read the file it was given.
  if grep -qx "Read Failed." "$scratch/out"; then
    exit 1
  fi
  echo "$shot: ${words[*]} with $(basename "$preset")"
done
