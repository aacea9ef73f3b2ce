#!/usr/bin/env bash
# Installs the Debian packages that building and testing need; only what is missing, so a second
# run costs a second.
set -euo pipefail
packages=(
  build-essential cmake ninja-build pkg-config git ccache
  libgtest-dev libgmock-dev libbenchmark-dev libcli11-dev
  librtmidi-dev libasound2-dev libjack-jackd2-dev jackd2
  qt6-base-dev libgl-dev xvfb xauth
  clang libclang-rt-14-dev clang-format procps
  qemu-system-x86 linux-image-amd64 busybox-static alsa-utils
  desktop-file-utils appstream libxml2-utils shared-mime-info librsvg2-bin lintian
  groff-base man-db bash-completion
  util-linux xdotool imagemagick
  mingw-w64 g++-mingw-w64-x86-64-posix wine wine64 googletest
  emscripten nodejs chromium
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# Debian's npm; a Node.js from elsewhere brings its own.
command -v npm >/dev/null || missing+=(npm)
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
# jackd2 asks whether to enable realtime priority; the tests run without it.
echo "jackd2 jackd/tweak_rt_limits boolean false" | $sudo debconf-set-selections
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
