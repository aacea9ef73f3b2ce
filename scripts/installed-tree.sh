# shellcheck shell=bash
# The checks of an installed tree that scripts/install-check.sh and scripts/package-check.sh
# share (sourced; the repository's root is the working directory). Each exits non-zero on a fault.

# The tree under PREFIX holds exactly the files of scripts/installed-files.txt and the further
# FILEs named (relative to PREFIX): nothing from the build tree. Desktop entries, metainfo and
# the MIME package are valid under the desktop's own validators, hints included; each entry's
# program, icon and file types are installed with it. SCRATCH takes the check's own files.
#   check_installed_tree PREFIX SCRATCH [FILE...]
check_installed_tree() {
  local prefix=$1 scratch=$2
  shift 2
  local listed installed unexpected missing
  listed=$({ cat scripts/installed-files.txt; printf '%s\n' "$@"; } | grep -v -e '^#' -e '^$' | sort)
  installed=$(cd "$prefix" && find . ! -type d -printf '%P\n' | sort)
  unexpected=$(comm -13 <(echo "$listed") <(echo "$installed"))
  missing=$(comm -23 <(echo "$listed") <(echo "$installed"))
  if [ -n "$unexpected$missing" ]; then
    [ -n "$unexpected" ] && printf 'Installed but not on the list:\n%s\n' "$unexpected" >&2
    [ -n "$missing" ] && printf 'On the list but not installed:\n%s\n' "$missing" >&2
    exit 1
  fi

  local share=$prefix/share hints report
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
  local glob
  for glob in application/x-tonquill-preset:\*.tqp application/x-tonquill-soundbank:\*.tqb; do
    cut -d: -f2- "$scratch/mime/globs2" | grep -qxF "$glob" ||
      { echo "MIME database lacks $glob" >&2; exit 1; }
  done

  local id entry program type
  for id in org.tonquill.boardload org.tonquill.presetedit; do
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
}

# The manual pages under PREFIX format without a warning from man (lintian's warnings too), and
# bash-completion finds tonquill's completion under PREFIX/share and it completes tonquill
# (__load_completion is the loader bash-completion runs on a command's first completion).
#   check_installed_docs PREFIX
check_installed_docs() {
  local prefix=$1 page warnings
  for page in "$prefix"/share/man/man1/*.1.gz; do
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
    [ -z "$warnings" ] || { printf '%s:\n%s\n' "$page" "$warnings" >&2; exit 1; }
  done
  XDG_DATA_DIRS=$prefix/share bash --norc --noprofile -c \
    'source /usr/share/bash-completion/bash_completion &&
    __load_completion tonquill && complete -p tonquill' >/dev/null ||
    { echo "bash-completion does not load $prefix/share/bash-completion/completions/tonquill" >&2
      exit 1; }
}

# The installed programs run from PREFIX/bin, without the build tree: each tells VERSION, the
# windows also where no display exists; tonquill writes a preset, shows what it wrote, and
# uploads it to its simulated board.
#   check_installed_programs PREFIX VERSION SCRATCH
check_installed_programs() {
  local bin=$1/bin version=$2 scratch=$3 program line
  for program in tonquill boardload presetedit; do
    line=$(env -u DISPLAY -u WAYLAND_DISPLAY "$bin/$program" --version)
    [ "$line" = "$program $version" ] ||
      { echo "$program --version says \"$line\", not \"$program $version\"" >&2; exit 1; }
  done
  "$bin/tonquill" preset write "$scratch/check.TQP" ReverbLevel=100 --include ReverbLevel
  "$bin/tonquill" preset show "$scratch/check.TQP" --json |
    grep -xF '  "ReverbLevel": {"value": 100, "included": true},' >/dev/null ||
    { echo "tonquill preset show does not show the ReverbLevel it wrote" >&2; exit 1; }
  "$bin/tonquill" upload "$scratch/check.TQP" --sim --yes --json | grep -F '"outcome": "written"' >/dev/null ||
    { echo "tonquill upload --sim did not write the preset" >&2; exit 1; }
}
