#!/usr/bin/env bash
# Installs what is missing, builds everything, then shows the tool at work without any hardware.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)"
bin=build/default/cli
out=build/demo
mkdir -p "$out"
echo "== A preset: reverb Hall 2, output +0.56 dB, MIDI input to both, saved as $out/demo.TQP"
"$bin/tonquill" preset write "$out/demo.TQP" ReverbType=4 GeneralOutputLevel=70 MIDIInputRoute=3 \
    --include ReverbType,GeneralOutputLevel,MIDIInputRoute
od -A d -t x1 "$out/demo.TQP"
echo "== Read back"
"$bin/tonquill" preset show "$out/demo.TQP"
