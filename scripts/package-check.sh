#!/usr/bin/env bash
# Builds the Debian package of a build (its target package) and checks what it holds: no error
# from lintian (its warnings and infos are shown), none of its hardening tags, no .comment section
# in a program; every file owned by root, folders and programs 0755, the rest 0644; its
# dependencies known to apt here. Unpacked with dpkg-deb -x, which puts down
# exactly the package's files and nothing of dpkg's own: the files of an install under /usr
# (scripts/installed-files.txt) and the package's copyright and changelog, nothing else, passing
# the checks of an install (scripts/installed-tree.sh); programs without RPATH or RUNPATH; the
# changelog's latest entry for the package's version.
#   bash scripts/package-check.sh [BUILD_DIR]     (default build/default)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/installed-tree.sh
build=${1:-build/default}
# What the package holds beside an install, under /usr.
package_docs=(share/doc/tonquill/copyright share/doc/tonquill/changelog.gz)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cmake --build "$build" --target package >/dev/null
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
deb=$build/tonquill_${version}_$(dpkg --print-architecture).deb

report=$(lintian --fail-on error --display-info "$deb") ||
  { echo "$report" >&2; echo "lintian finds errors in $deb" >&2; exit 1; }
[ -z "$report" ] || echo "$report"
# The programs are built as Debian builds its own: hardened, and stripped of .comment too.
! grep -E ': (hardening-|binary-has-unneeded-section)' <<<"$report" >&2 ||
  { echo "lintian finds programs in $deb built otherwise than Debian's" >&2; exit 1; }
# The listing's modes and owners are the package's own, whoever unpacks it.
wrong=$(dpkg-deb --contents "$deb" | awk '
  { path = $6; sub(/^\.\//, "", path); want = "-rw-r--r--" }
  /^d/ { want = "drwxr-xr-x" }
  /^-/ && path ~ /^usr\/bin\// { want = "-rwxr-xr-x" }
  $1 != want || $2 != "root/root" { print $1, $2, path }')
[ -z "$wrong" ] || { printf 'Owners or modes Debian does not take:\n%s\n' "$wrong" >&2; exit 1; }
apt-get install --simulate -qq "$(realpath "$deb")" >/dev/null ||
  { echo "apt cannot meet the dependencies of $deb: $(dpkg-deb --field "$deb" Depends)" >&2; exit 1; }

root=$scratch/root
dpkg-deb -x "$deb" "$root"
[ "$(ls "$root")" = usr ] || { echo "$deb holds files outside /usr: $(ls "$root")" >&2; exit 1; }
check_installed_tree "$root/usr" "$scratch" "${package_docs[@]}"
check_installed_docs "$root/usr"
latest=$(dpkg-parsechangelog --file "$root/usr/share/doc/tonquill/changelog.gz" --show-field Version)
[ "$latest" = "$version" ] ||
  { echo "packaging/changelog's latest entry is for $latest, the package is $version" >&2; exit 1; }
# dpkg-shlibdeps did its work: each library a program links to comes from a package that
# Depends names, and none is looked for where the build put it.
depends=$(dpkg-deb --field "$deb" Depends | grep -oE '(^|[,|]) *[a-z0-9][a-z0-9.+-]+' | tr -d ',| ') ||
  { echo "$deb depends on nothing" >&2; exit 1; }
for program in "$root"/usr/bin/*; do
  ! readelf --dynamic "$program" | grep -E 'RPATH|RUNPATH' ||
    { echo "$program has a library search path of its own" >&2; exit 1; }
  for library in $(readelf --dynamic "$program" | sed -n 's/.*Shared library: \[\(.*\)\]/\1/p'); do
    dpkg --search "*/$library" | cut -d: -f1 | grep -xF "$depends" >/dev/null ||
      { echo "$program needs $library, from no package that Depends names" >&2; exit 1; }
  done
done
check_installed_programs "$root/usr" "$version" "$scratch"
echo "package check passed: $deb, $(dpkg-deb --contents "$deb" | grep -vc '^d') files"
