#!/usr/bin/env bash
# Installs a build into a scratch prefix and checks what landed there: exactly the files of the
# list below (nothing from the build tree); desktop entries, metainfo and the MIME package valid
# under the desktop's own validators, hints included; the manual pages without a warning from man;
# the bash completion where bash-completion looks; each entry's program, icon and file types
# installed with it; and the installed tonquill running from there.
#   bash scripts/install-check.sh [BUILD_DIR]     (default build/default)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/default}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
prefix=$scratch/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null

windows=(org.tonquill.boardload org.tonquill.presetedit)
expected=(
  bin/tonquill
  bin/boardload
  bin/presetedit
  share/mime/packages/tonquill.xml
  share/man/man1/tonquill.1.gz
  share/man/man1/boardload.1.gz
  share/man/man1/presetedit.1.gz
  share/bash-completion/completions/tonquill
)
for id in "${windows[@]}"; do
  expected+=("share/applications/$id.desktop" "share/metainfo/$id.metainfo.xml"
    "share/icons/hicolor/scalable/apps/$id.svg")
  for size in 16 32 48 64 128 256; do
    expected+=("share/icons/hicolor/${size}x${size}/apps/$id.png")
  done
done
listed=$(printf '%s\n' "${expected[@]}" | sort)
installed=$(cd "$prefix" && find . ! -type d -printf '%P\n' | sort)
unexpected=$(comm -13 <(echo "$listed") <(echo "$installed"))
missing=$(comm -23 <(echo "$listed") <(echo "$installed"))
if [ -n "$unexpected$missing" ]; then
  [ -n "$unexpected" ] && printf 'Installed but not on the list:\n%s\n' "$unexpected" >&2
  [ -n "$missing" ] && printf 'On the list but not installed:\n%s\n' "$missing" >&2
  exit 1
fi

share=$prefix/share
# Hints and infos count too: the entries and the metainfo are clean of them.
hints=$(desktop-file-validate "$share"/applications/*.desktop)
[ -z "$hints" ] || { echo "$hints" >&2; exit 1; }
report=$(appstreamcli validate --no-net --strict --no-color "$share"/metainfo/*.metainfo.xml) ||
  { echo "$report" >&2; exit 1; }
xmllint --noout "$share"/mime/packages/tonquill.xml
# The database the file manager reads, built from the package alone: it must know both types,
# their globs in any letter case (globs2 marks a case-sensitive one with a third field).
mkdir -p "$scratch/mime/packages"
cp "$share"/mime/packages/tonquill.xml "$scratch/mime/packages/"
XDG_DATA_DIRS=$scratch update-mime-database "$scratch/mime"
for glob in application/x-tonquill-preset:\*.tqp application/x-tonquill-soundbank:\*.tqb; do
  cut -d: -f2- "$scratch/mime/globs2" | grep -qxF "$glob" ||
    { echo "MIME database lacks $glob" >&2; exit 1; }
done

for id in "${windows[@]}"; do
  entry=$share/applications/$id.desktop
  program=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$entry")
  [ -x "$prefix/bin/$program" ] ||
    { echo "$entry: Exec names $program, not installed" >&2; exit 1; }
  [ "$(sed -n 's/^Icon=//p' "$entry")" = "$id" ] || { echo "$entry: Icon is not $id" >&2; exit 1; }
  for type in $(sed -n 's/^MimeType=//p' "$entry" | tr ';' ' '); do
    grep -q "type=\"$type\"" "$share"/mime/packages/tonquill.xml ||
      { echo "$entry: MimeType $type is not in the MIME package" >&2; exit 1; }
  done
done
# man's warnings are lintian's too: each page formats without one.
for page in "$prefix"/share/man/man1/*.1.gz; do
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || { printf '%s:\n%s\n' "$page" "$warnings" >&2; exit 1; }
done
# bash-completion finds the completion under the prefix's share/ and it completes tonquill
# (__load_completion is the loader bash-completion runs on a command's first completion).
XDG_DATA_DIRS=$share bash --norc --noprofile -c 'source /usr/share/bash-completion/bash_completion &&
  __load_completion tonquill && complete -p tonquill' >/dev/null ||
  { echo "bash-completion does not load $share/bash-completion/completions/tonquill" >&2; exit 1; }
# The installed tonquill runs from there, without the build tree.
"$prefix/bin/tonquill" preset write "$scratch/check.TQP" >/dev/null
echo "install check passed: ${#expected[@]} files in $build's install"
