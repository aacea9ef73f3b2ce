#!/usr/bin/env bash
# Installs what building the programs needs, builds them alone (preset release: -O3, no tests),
# then shows the tool at work without any hardware.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)"
bin=build/release/cli
out=build/demo
mkdir -p "$out"
echo "== A preset: reverb Hall 2, output +0.56 dB, MIDI input to both, saved as $out/demo.TQP"
"$bin/tonquill" preset write "$out/demo.TQP" ReverbType=4 GeneralOutputLevel=70 MIDIInputRoute=3 \
    --include ReverbType,GeneralOutputLevel,MIDIInputRoute
od -A d -t x1 "$out/demo.TQP"
echo "== Read back"
"$bin/tonquill" preset show "$out/demo.TQP"

# A small sound bank of our own: 8 KiB, destination 0 (the board's bank area, 0x80000), format
# "0033", and a program table in which program 0 is found in bank 5 and the others are skipped,
# so that after the upload the loader selects bank 5, program 0 on every channel.
bank="$out/demo.TQB"
head -c 8192 /dev/zero >"$bank"
put() { printf -- "$2" | dd of="$bank" bs=1 seek="$1" conv=notrunc status=none; }
put 0 'Bank'
put 146 '0033'
put 464 '\x10\x00'                        # 16 words up to the program-table marker
put 494 '\xff\xff'                        # the marker: search the program table
put 498 "$(printf '\\x91\\x01%.0s' $(seq 128))" # program i -> word 401 ...
put 498 '\x90\x01'                        # ... except program 0 -> word 400
put 800 '\x05\x00'                        # word 400: bank 5
put 802 '\xff\xff'                        # word 401: skipped

echo "== Upload the sound bank $bank to the simulated board (tonquill upload ... --sim)"
"$bin/tonquill" upload "$bank" --sim
echo "== Upload the preset $out/demo.TQP to the simulated board"
"$bin/tonquill" upload "$out/demo.TQP" --sim
