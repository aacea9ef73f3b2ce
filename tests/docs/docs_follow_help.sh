#!/usr/bin/env bash
# The manual page and the bash completion against the built tonquill's own help: every command,
# every option and every fixed set of values that `tonquill ... --help` lists must be documented
# in the page (in the section of its command, under the name the help gives its value) and offered
# by the completion, run as bash runs it, and neither may have an option that the help lacks.
# Then the completion's file and parameter arguments, from a table; and of every manual page
# beside this one, that it says how the program exits and spells Ctrl-C as the help does.
#   docs_follow_help.sh TONQUILL MAN_PAGE COMPLETION BASH_COMPLETION
set -euo pipefail
export LC_ALL=C
tonquill=$(realpath "$1") page=$(realpath "$2") completion=$(realpath "$3") bash_completion=$4
[ -f "$bash_completion" ] || { echo "FAIL: no $bash_completion (package bash-completion)" >&2; exit 1; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
sorted() {
    printf '%s\n' "$@" | sort | tr '\n' ' '
}
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# The help's commands and options, one row a line: "cmd|PATH", "opt|PATH|OPTION|KIND|VALUES|TYPE"
# (KIND value or flag; VALUES the fixed set, comma-separated, or empty; TYPE the value's name,
# then the checks' descriptions after a colon, as "SECONDS:FLOAT").
walk() {
    local path=$1
    echo "cmd|$path"
    # shellcheck disable=SC2086
    "$tonquill" $path --help | awk -v path="$path" '
        /^[A-Z][A-Za-z]*:$/ { section = $0; next }
        /^$/ { section = ""; next }
        section == "Subcommands:" && /^  [a-z]/ { print "sub|" $1; next }
        /^  -/ {
            # The names and the value type, up to the column of the description.
            left = substr($0, 3); sub(/  .*/, "", left); split(left, field, " ")
            kind = (field[2] == "" || field[2] ~ /^(Needs|Excludes):$/) ? "flag" : "value"
            values = ""
            if (match(field[2], /\{[^}]*\}/)) values = substr(field[2], RSTART + 1, RLENGTH - 2)
            type = kind == "value" ? field[2] : ""
            n = split(field[1], names, ",")
            for (i = 1; i <= n; i++) print "opt|" path "|" names[i] "|" kind "|" values "|" type
        }' | while IFS='|' read -r what rest; do
        if [ "$what" = sub ]; then
            walk "${path:+$path }$rest"
        else
            echo "opt|$rest"
        fi
    done
}
walk "" >"$scratch/help"
grep -q '^opt|upload|--address|value||' "$scratch/help" || {
    echo "FAIL: the help of $tonquill did not read as expected" >&2
    exit 1
}

# The page as man shows it, unwrapped: "HEADING|OPTION|WHAT FOLLOWS" for each option that leads
# a tagged item (.SH headings at the margin, .SS indented by 3, item tags by 7).
MANWIDTH=1000 man -l "$page" | awk '
    /^[A-Z]/ { heading = $0; print heading >headings; next }
    /^   [^ ]/ { sub(/^ +/, ""); heading = $0; print heading >headings; next }
    /^       -/ {
        for (i = 1; i <= NF && $i ~ /^-/; i++) {
            name = $i; sub(/,$/, "", name)
            print heading "|" name "|" $(i + 1)
        }
    }' headings="$scratch/headings" >"$scratch/items"

# The sections that document a command's options: the one headed "tonquill COMMAND ..." and any
# other that names the command (the board commands' shared options); tonquill's own under
# OPTIONS, with -h and --help, which every command takes.
sections_of() {
    local path=$1 option=$2
    if [ -z "$path" ] || [ "$option" = -h ] || [ "$option" = --help ]; then
        echo OPTIONS
        return
    fi
    awk -v path="$path" '
        index($0 " ", "tonquill " path " ") == 1 { print; next }
        $1 != "tonquill" { heading = $0; n = split(path, words, " "); gsub(/[,.]/, "")
            for (i = 1; i <= NF; i++) if ($i == words[n]) { print heading; next } }' "$scratch/headings"
}

while IFS='|' read -r what path option kind values type; do
    if [ "$what" = cmd ]; then
        [ -z "$path" ] || grep -q "^tonquill $path\( \|$\)" "$scratch/headings" ||
            fail "man page: no section for tonquill $path"
        continue
    fi
    # What follows the option in its item, "|"-separated: its value's name, or its fixed set.
    tag=$(sections_of "$path" "$option" | while read -r heading; do
        awk -F'|' -v h="$heading" -v o="$option" '$1 == h && $2 == o' "$scratch/items"
    done | tee -a "$scratch/documented" | head -1)
    [ -n "$tag" ] || fail "man page: tonquill $path: $option is not documented"
    for value in ${values//,/ }; do
        [[ "|${tag#*|*|}|" == *"|$value|"* ]] ||
            fail "man page: tonquill $path $option: value $value is not shown"
    done
    # A value without a fixed set goes by the same name in both, as --address HEX.
    if [ -n "$tag" ] && [ "$kind" = value ] && [ -z "$values" ]; then
        named=${tag#*|*|}
        [[ $type == "$named" || $type == "$named:"* ]] ||
            fail "man page: tonquill $path $option: the help names its value ${type%%:*}, the page $named"
    fi
done <"$scratch/help"
touch "$scratch/documented"
while IFS='|' read -r heading option _; do
    fail "man page: $heading: $option is no option of the commands it documents"
done < <(sort -u "$scratch/items" | comm -23 - <(sort -u "$scratch/documented"))

# The completion, queried the way bash calls it: one query a line (the words typed, the last
# being completed, "" for nothing typed yet), one answer a line (what it offers, sorted).
complete_all() {
    (cd "$scratch/files" && bash --norc --noprofile -c '
        source "$1" && source "$2" || exit 1
        compopt() { :; } # outside a completion run; the options it sets do not matter here
        while IFS= read -r line; do
            eval "COMP_WORDS=($line)"
            COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
            COMP_LINE="${COMP_WORDS[*]}"
            COMP_POINT=${#COMP_LINE}
            COMPREPLY=()
            _tonquill
            [ ${#COMPREPLY[@]} -eq 0 ] || printf "%s\n" "${COMPREPLY[@]}" | sort | tr "\n" " "
            echo
        done' _ "$bash_completion" "$completion")
}
mkdir -p "$scratch/files/sub"
touch "$scratch"/files/{a.TQP,b.tqp,c.Tqp,GM.TQB,bank.tqb,fw.bin,notes.txt}
"$tonquill" preset write "$scratch/defaults.TQP"
mapfile -t parameters < <("$tonquill" preset show --json "$scratch/defaults.TQP" |
    sed -n 's/^  "\([A-Za-z]*\)".*/\1/p')
mapfile -t reverb < <(printf '%s\n' "${parameters[@]}" | grep '^Reverb')
presets="a.TQP b.tqp c.Tqp sub "

# Each case: the words typed | what must be offered, sorted: a pattern ("*" for anything), or
# "!" and a pattern it must not match.
cases=()
while IFS='|' read -r what path option kind values _; do
    words="tonquill $path"
    if [ "$what" = cmd ]; then
        subs=$(awk -F'|' -v p="${path:+$path }" '$1 == "cmd" && $2 != "" && index($2, p) == 1 {
            rest = substr($2, length(p) + 1); if (rest !~ / /) print rest }' "$scratch/help" |
            sort | tr '\n' ' ')
        [ -n "$subs" ] && cases+=("$words \"\"|$subs")
        options=$(awk -F'|' -v p="$path" '$1 == "opt" && $2 == p { print $3 }' "$scratch/help" |
            sort | tr '\n' ' ')
        cases+=("$words -|$options")
        continue
    fi
    # After a flag (which takes no value) the options again; after an option that takes a value,
    # its fixed set or anything but the options.
    if [ "$kind" = flag ]; then
        cases+=("$words $option -|*--help *")
    elif [ -n "$values" ]; then
        IFS=, read -ra set <<<"$values"
        cases+=("$words $option \"\"|$(sorted "${set[@]}")")
    else
        cases+=("$words $option -|!*--help *")
    fi
done <"$scratch/help"
while IFS='|' read -r words offered; do
    [ -n "$words" ] && cases+=("$words|$offered")
done <<EOF
tonquill preset show ""|$presets
tonquill preset write ""|$presets
tonquill preset write --from ""|$presets
tonquill preset write out.TQP ""|$(sorted "${parameters[@]/%/=}")
tonquill preset write out.TQP --include ""|$(sorted all "${parameters[@]}")
tonquill preset write out.TQP --exclude ReverbType,ChorusOnOff,Reverb|$(sorted "${reverb[@]/#/ReverbType,ChorusOnOff,}")
tonquill upload ""|GM.TQB a.TQP b.tqp bank.tqb c.Tqp fw.bin sub 
tonquill upload --address 0x80000 ""|GM.TQB a.TQP b.tqp bank.tqb c.Tqp fw.bin sub 
tonquill upload GM.TQB ""|
tonquill sim --memory-image ""|GM.TQB a.TQP b.tqp bank.tqb c.Tqp fw.bin notes.txt sub 
EOF

printf '%s\n' "${cases[@]%%|*}" | complete_all >"$scratch/answers"
mapfile -t answers <"$scratch/answers"
[ ${#answers[@]} -eq ${#cases[@]} ] ||
    { echo "FAIL: the completion answered ${#answers[@]} of ${#cases[@]} queries" >&2; exit 1; }
for i in "${!cases[@]}"; do
    words=${cases[i]%%|*} wanted=${cases[i]#*|} got=${answers[i]}
    if [[ $wanted == '!'* ]]; then
        # shellcheck disable=SC2053
        [[ $got != ${wanted#!} ]] || fail "completion of '$words' offers the options: $got"
    else
        # shellcheck disable=SC2053
        [[ $got == $wanted ]] || fail "completion of '$words': wanted '$wanted', got '$got'"
    fi
done

# One spelling of Ctrl-C in the help, and in every page beside this one (the windowed programs'
# where they are built), as man shows them.
while IFS='|' read -r what path _; do
    # shellcheck disable=SC2086
    [ "$what" != cmd ] || ! "$tonquill" $path --help | grep -q 'Ctrl+C' ||
        fail "tonquill $path --help: Ctrl+C, not Ctrl-C"
done <"$scratch/help"
for other in "$(dirname "$page")"/*.1.gz; do
    MANWIDTH=1000 man -l "$other" >"$scratch/shown"
    grep -q '^EXIT STATUS$' "$scratch/shown" || fail "man page $(basename "$other"): no EXIT STATUS"
    ! grep -q 'Ctrl+C' "$scratch/shown" || fail "man page $(basename "$other"): Ctrl+C, not Ctrl-C"
done

checked=$(grep -c '^opt' "$scratch/help")
[ "$failures" -eq 0 ] || { echo "$failures failures" >&2; exit 1; }
echo "man page and completion follow the help: $checked options, ${#cases[@]} completions"
