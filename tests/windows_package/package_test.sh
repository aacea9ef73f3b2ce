#!/usr/bin/env bash
# The Windows packages under Wine, as cmake/windows_package.cmake made them:
#   package_test.sh zip VERSION PACKAGES WORK [STAND_IN...]
#     the zip of PACKAGES/tonquill-VERSION-win64.zip holds the programs and their licences, and
#     the programs start from where it was unpacked (in the prefix WINEPREFIX names);
#   package_test.sh msi VERSION PACKAGES WORK OLDER_VERSION OLDER_PACKAGES [STAND_IN...]
#     in a new prefix of WORK's own: the installer puts the programs and licences into Program
#     Files, the windows' Start menu entries and file types into place, and the uninstall entry;
#     the installed programs start; the package of VERSION replaces one of OLDER_VERSION,
#     leaving one installation, and the older one is then refused; the uninstall takes away
#     every file, entry and registry key it made.
# A STAND_IN names a window that is not built yet, for which tonquill.exe stands in: it prints
# tonquill's version line. Exits 77 (skipped) without wine or without the .msi (no wixl).
set -u
mode=$1 version=$2 packages=$3 work=$4
shift 4
if [[ $mode == msi ]]; then
    older_version=$1 older_packages=$2
    shift 2
fi
stand_ins=" $* "
name=tonquill-$version-win64
programs=(tonquill boardload presetedit)
wine_run() { bash "$(dirname "$0")/../../cmake/wine_run.sh" wine "$@"; }
failures=0
fail() {
    echo "FAILED: $*"
    failures=$((failures + 1))
}
command -v wine >/dev/null || { echo "SKIPPED: wine is not installed"; exit 77; }

# Each program's version line, run under Wine from FOLDER.
check_programs_start() {
    local folder=$1 program expected line
    for program in "${programs[@]}"; do
        expected="$program $version"
        [[ $stand_ins == *" $program "* ]] && expected="tonquill $version"
        line=$(wine_run "$folder/$program.exe" --version 2>&1 | tr -d '\r')
        [[ $line == "$expected" ]] || fail "$program.exe --version in $folder: '$line', not '$expected'"
    done
}

if [[ $mode == zip ]]; then
    rm -rf "$work" && mkdir -p "$work"
    (cd "$work" && cmake -E tar xf "$packages/$name.zip") || fail "cannot unpack $name.zip"
    held=$(cd "$work" && find . -type f | sort | tr '\n' '|')
    expected="./$name/LICENSE.txt|./$name/RtMidi LICENSE.txt|./$name/boardload.exe|./$name/presetedit.exe|./$name/tonquill.exe|"
    [[ $held == "$expected" ]] || fail "$name.zip holds '$held', not '$expected'"
    check_programs_start "$work/$name"
    ((failures == 0)) && echo "$name.zip: the programs and licences, started from the zip"
    exit $((failures > 0))
fi

[[ -s $packages/$name.msi ]] || { echo "SKIPPED: no $name.msi (wixl not installed)"; exit 77; }
# A prefix of the test's own, new each time. Wine's menu builder would copy the Start menu
# entries and file types into the desktop of the user running the test: it is kept off.
export WINEPREFIX=$work/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
rm -rf "$work" && mkdir -p "$work"
trap 'wineserver -k 2>/dev/null' EXIT
wineboot --init >"$work/prefix.log" 2>&1 || { cat "$work/prefix.log"; exit 1; }
wineserver -w
wineserver -p </dev/null >/dev/null 2>&1
drive_c=$WINEPREFIX/drive_c
installed="$drive_c/Program Files/Tonquill"
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall'

windows_path() { local path=${1//\//\\}; echo "Z:$path"; } # Wine's drive Z: is /
msiexec() { # ACTION PACKAGE LOG: msiexec's exit code
    wine_run msiexec "$1" "$(windows_path "$2")" /qn /l*v "$(windows_path "$work/$3")" >/dev/null 2>&1
}
# The uninstall entries of Tonquill: a line each, its key and its version.
uninstall_entries() {
    wine reg query "$uninstall_key" /s 2>/dev/null | tr -d '\r' | awk '
        /^HKEY/ { key = $0; tonquill = 0 }
        $1 == "DisplayName" && $3 == "Tonquill" { tonquill = 1 }
        $1 == "DisplayVersion" && tonquill { print key " " $3 }'
}
installed_versions() { uninstall_entries | awk '{ print $NF }' | sort | tr '\n' ' '; }
# A registry value's data, or nothing when the key or value is not there.
registry_value() { # KEY [VALUE]: the key's default value without VALUE
    local which=(/ve)
    [[ $# == 2 ]] && which=(/v "$2")
    wine reg query "$1" "${which[@]}" 2>/dev/null | tr -d '\r' |
        sed -n 's/^    .*    REG_[A-Z_]*    //p'
}
expect_registry() { # KEY VALUE-NAME-OR-EMPTY DATA
    local data
    if [[ -n $2 ]]; then data=$(registry_value "$1" "$2"); else data=$(registry_value "$1"); fi
    [[ $data == "$3" ]] || fail "$1 ${2:-(default)}: '$data', not '$3'"
}
menu_entries() {
    find "$drive_c" -name 'Tonquill *.lnk' -printf '%f|' | tr '|' '\n' | sort | tr '\n' '|'
}
file_types=(.tqb Tonquill.SoundBank boardload "Tonquill synthesizer sound bank"
            .tqp Tonquill.Preset presetedit "Tonquill synthesizer preset")

# The older version first, then the newer over it.
msiexec /i "$older_packages/tonquill-$older_version-win64.msi" older-install.log ||
    fail "the package of $older_version did not install (code $?; $work/older-install.log)"
[[ $(installed_versions) == "$older_version " ]] ||
    fail "after installing $older_version: installations '$(installed_versions)'"
msiexec /i "$packages/$name.msi" install.log ||
    fail "the package of $version did not install over $older_version (code $?; $work/install.log)"
[[ $(installed_versions) == "$version " ]] ||
    fail "after the upgrade: installations '$(installed_versions)', not the one of $version"

held=$(cd "$installed" 2>/dev/null && find . -type f | sort | tr '\n' '|')
expected="./LICENSE.txt|./RtMidi LICENSE.txt|./boardload.exe|./presetedit.exe|./tonquill.exe|"
[[ $held == "$expected" ]] || fail "Program Files\\Tonquill holds '$held', not '$expected'"
check_programs_start "$installed"
for ((i = 0; i < ${#file_types[@]}; i += 4)); do
    extension=${file_types[i]} type=${file_types[i + 1]} program=${file_types[i + 2]}
    expect_registry "HKCR\\$extension" "" "$type"
    expect_registry "HKCR\\$type" "" "${file_types[i + 3]}"
    expect_registry "HKCR\\$type\\shell\\open\\command" "" \
        "\"C:\\Program Files\\Tonquill\\$program.exe\" \"%1\""
    expect_registry "HKCR\\$type\\DefaultIcon" "" "C:\\Program Files\\Tonquill\\$program.exe,0"
done
expect_registry 'HKCR\.tqp' "Content Type" application/x-tonquill-preset
expect_registry 'HKCR\.tqb' "Content Type" application/x-tonquill-soundbank
[[ $(menu_entries) == "Tonquill Board Loader.lnk|Tonquill Preset Editor.lnk|" ]] ||
    fail "Start menu entries: '$(menu_entries)'"
entry=$(uninstall_entries | awk -v version="$version" '$2 == version { print $1 }')
expect_registry "$entry" Publisher "The Tonquill tools developers"
expect_registry "$entry" DisplayVersion "$version"

# An older package over the newer is refused and leaves it as it was.
msiexec /i "$older_packages/tonquill-$older_version-win64.msi" downgrade.log &&
    fail "the package of $older_version installed over $version"
[[ $(installed_versions) == "$version " ]] ||
    fail "after the refused downgrade: installations '$(installed_versions)'"

msiexec /x "$packages/$name.msi" uninstall.log ||
    fail "the uninstall failed (code $?; $work/uninstall.log)"
[[ ! -e $installed ]] || fail "left after the uninstall: $(find "$installed")"
[[ -z $(menu_entries) ]] || fail "Start menu entries left after the uninstall: $(menu_entries)"
[[ -z $(installed_versions) ]] || fail "uninstall entries left: '$(installed_versions)'"
for key in .tqb .tqp Tonquill.SoundBank Tonquill.Preset; do
    wine reg query "HKCR\\$key" >/dev/null 2>&1 && fail "HKCR\\$key left after the uninstall"
done
((failures == 0)) && echo "$name.msi: installed over $older_version, refused $older_version, uninstalled"
exit $((failures > 0))
