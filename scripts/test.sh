#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test (the JACK server the MIDI tests need is
# started and stopped by the tests themselves). Exits non-zero when anything fails.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
jobs=$(nproc)
cmake --preset default >/dev/null
cmake --build --preset default -j "$jobs"
ctest --preset default -j "$jobs"
