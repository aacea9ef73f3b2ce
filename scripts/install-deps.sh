#!/usr/bin/env bash
# Installs the Debian packages that are missing, by purpose; only what is missing, so a second
# run costs a second.
#   bash scripts/install-deps.sh          what building and running the three programs needs
#   bash scripts/install-deps.sh --test   that, and what the tests and the scripts beside them need
set -euo pipefail
# The compiler, CMake and the libraries of tonquill, boardload and presetedit (scripts/demo.sh).
packages=(
  build-essential cmake ninja-build pkg-config
  libcli11-dev librtmidi-dev libjack-jackd2-dev qt6-base-dev libgl-dev
)
# scripts/test.sh: GoogleTest and Google Benchmark, the JACK server, clang for the sanitizers and
# the fuzzers, the VM's QEMU and kernel, the install and package checks' validators and lintian,
# mingw-w64 and Wine for Windows (Wine's fonts for the dialogs' MS Sans Serif, icoutils for the
# programs' icons, wixl for the installer), the browser build and its browser (unzip checks the
# page's zip archives); the screenshots' X tools.
test_packages=(
  git ccache libgtest-dev libgmock-dev libbenchmark-dev libasound2-dev jackd2 xvfb xauth
  clang libclang-rt-14-dev clang-format procps
  qemu-system-x86 linux-image-amd64 busybox-static alsa-utils
  desktop-file-utils appstream libxml2-utils shared-mime-info librsvg2-bin lintian
  groff-base man-db bash-completion
  util-linux xdotool imagemagick
  mingw-w64 g++-mingw-w64-x86-64-posix wine wine64 fonts-wine googletest icoutils wixl
  emscripten nodejs chromium unzip
)
case "${1:-}" in
  "") ;;
  --test) packages+=("${test_packages[@]}") ;;
  *) echo "usage: bash scripts/install-deps.sh [--test]" >&2; exit 2 ;;
esac
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# Debian's npm for the browser tests; a Node.js from elsewhere brings its own.
[ "${1:-}" = "--test" ] && ! command -v npm >/dev/null && missing+=(npm)
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
# jackd2 asks whether to enable realtime priority; the tests run without it.
echo "jackd2 jackd/tweak_rt_limits boolean false" | $sudo debconf-set-selections
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
