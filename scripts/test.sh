#!/usr/bin/env bash
# Installs what is missing, checks the formatting of every C++ source, builds, and runs every
# test (the JACK server the MIDI tests need is started and stopped by the tests themselves);
# checks what `cmake --install` puts into a scratch prefix (scripts/install-check.sh) and what
# the Debian package holds (scripts/package-check.sh); cross-builds the core, tonquill and the
# Win32 windows for Windows (mingw-w64), runs their tests under Wine and makes the installer and
# the zip; builds the browser's page and the cores
# with emscripten and runs their tests under node and in headless Chromium; builds the programs
# at -O3 (preset release, not run), runs the ALSA and kernel-serial tests in a VM that boots
# Debian's kernel (scripts/vm-test.sh); then builds the whole tree with clang and runs the suite again under
# AddressSanitizer and UndefinedBehaviorSanitizer, the ring and link tests under ThreadSanitizer
# (building only their programs), and each fuzz target for FUZZ_SECONDS (default 20). Tells the
# seconds of every stage. Exits non-zero when anything fails.
#   bash scripts/test.sh --quick     all up to the VM's tests, no sanitizers, no fuzzing
set -euo pipefail
cd "$(dirname "$0")/.."
# Runs a stage: its name, then the command and its arguments. A line tells the seconds each
# stage took, and at the end, however the run ends, one line tells them all.
timings=()
stage() {
  local name=$1 started=$SECONDS
  shift
  echo "== $name"
  "$@"
  timings+=("$name=$((SECONDS - started))")
  echo "== $name took $((SECONDS - started)) s"
}
trap 'echo "== seconds per stage: ${timings[*]:-none}; $SECONDS in all"' EXIT

stage deps bash scripts/install-deps.sh --test
jobs=$(nproc)
# Every build goes through ccache: a later run on this machine, a fresh clone included, compiles
# only what changed (CCACHE_BASEDIR makes the cached paths relative to the clone). The presets'
# flags differ, so the cache holds each preset's objects: give it room for all of them.
if command -v ccache >/dev/null; then
  export CMAKE_CXX_COMPILER_LAUNCHER=ccache CMAKE_C_COMPILER_LAUNCHER=ccache
  export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD} CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-12G}
fi

# Every C++ source of the repository (build trees are ignored by git) in the style of
# .clang-format; the list of those that are not.
check_format() {
  local file unformatted=()
  while IFS= read -r -d '' file; do
    clang-format --dry-run -Werror "$file" 2>/dev/null || unformatted+=("$file")
  done < <(git ls-files -z --cached --others --exclude-standard -- '*.cpp' '*.h')
  [ ${#unformatted[@]} -eq 0 ] && return 0
  echo "Not formatted as .clang-format says (clang-format -i FILE...):" >&2
  printf '  %s\n' "${unformatted[@]}" >&2
  return 1
}

# Configures and builds a preset (what its build preset names); further arguments go to the
# configure step.
build_preset() {
  local preset=$1 started=$SECONDS
  shift
  cmake --preset "$preset" "$@" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  echo "== $preset built in $((SECONDS - started)) s"
}

# The browser tests' puppeteer-core as web/package-lock.json pins it, then the web preset.
run_web() {
  (cd web && npm ci --no-audit --no-fund)
  run_preset web
}

run_preset() {
  build_preset "$1"
  ctest --preset "$1" -j "$jobs"
}

stage format check_format
stage default run_preset default
stage web run_web
stage install bash scripts/install-check.sh build/default
stage package bash scripts/package-check.sh build/default
stage windows run_preset windows
# The installer and the zip, as a user of the windows preset makes them.
stage windows-package cmake --build --preset windows --target package
# The -O3 build warns where the others do not; the programs are what it is for.
stage release build_preset release
stage vm bash scripts/vm-test.sh
[ "${1:-}" = "--quick" ] && exit 0
# The whole tree with clang, as a macOS build compiles it, its tests under the sanitizers.
stage asan-ubsan run_preset asan-ubsan
stage tsan run_preset tsan
stage fuzz env FUZZ_SECONDS="${FUZZ_SECONDS:-20}" bash scripts/fuzz.sh
