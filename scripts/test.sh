#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test (the JACK server the MIDI tests need is
# started and stopped by the tests themselves), the ALSA and kernel-serial ones in a VM that
# boots Debian's kernel (scripts/vm-test.sh); then builds and runs the whole suite again under
# AddressSanitizer and UndefinedBehaviorSanitizer, the ring and link tests under
# ThreadSanitizer, and each fuzz target for FUZZ_SECONDS (default 20). Exits non-zero when
# anything fails.
#   bash scripts/test.sh --quick     the default build, its tests and the VM's only
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
jobs=$(nproc)

run_preset() {
  local preset=$1
  echo "== $preset"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  ctest --preset "$preset" -j "$jobs"
}

run_preset default
echo "== vm"
bash scripts/vm-test.sh
[ "${1:-}" = "--quick" ] && exit 0
run_preset asan-ubsan
run_preset tsan
echo "== fuzz"
FUZZ_SECONDS=${FUZZ_SECONDS:-20} bash scripts/fuzz.sh
