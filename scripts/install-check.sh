#!/usr/bin/env bash
# Installs a build into a scratch prefix and checks what landed there (scripts/installed-tree.sh):
# exactly the files of scripts/installed-files.txt, valid desktop files, manual pages and
# completion, and the installed programs running from there.
#   bash scripts/install-check.sh [BUILD_DIR]     (default build/default)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/installed-tree.sh
build=${1:-build/default}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
prefix=$scratch/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
check_installed_tree "$prefix" "$scratch"
check_installed_docs "$prefix"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
check_installed_programs "$prefix" "$version" "$scratch"
echo "install check passed: $(grep -vc '^#' scripts/installed-files.txt) files in $build's install"
