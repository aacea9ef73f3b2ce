# bash completion for tonquill (bash-completion loads it on first use of the command)

# Each command's subcommands and options, as `tonquill ... --help` lists them (the test
# docs_follow_help holds them to it); an option that takes a value ends in "=" here, so that the
# word after it is completed as its value and not counted as an argument.
declare -gA _tonquill_subcommands=(
    [tonquill]="preset ports identify upload reboot sim"
    [preset]="show write"
)
_tonquill_board_options="--midi-out= --midi-in= --serial= --sim --sim-board= --wait= --json"
declare -gA _tonquill_options=(
    [tonquill]="-h --help --version"
    [preset]="-h --help"
    [show]="-h --help --json"
    [write]="-h --help --from= --include= --exclude="
    [ports]="-h --help --json"
    [identify]="-h --help $_tonquill_board_options --scan"
    [upload]="-h --help --address= --memory= --packet-size= --yes --all --expect= $_tonquill_board_options"
    [reboot]="-h --help $_tonquill_board_options"
    [sim]="-h --help --midi= --midi-receive= --midi-send= --serial --rawmidi= --code= --device= --model= --version=
        --short-packets --baud-swap --erase-ms= --restart-ms= --firmware-address=
        --memory-image= --memory-format= --nack-packet= --nack-every --abort-packet=
        --abort-erase --status-packet= --silent-packet= --foreign-answers --stray-realtime
        --slow-erase= --no-identity --identity-replies="
)
# The names that `tonquill preset show` lists, for NAME=VALUE, --include and --exclude.
_tonquill_parameters="ReverbOnOff ReverbType ReverbLPFilter ReverbLevel ReverbSize ReverbTime
    ReverbEchoFeedback ReverbMix ChorusOnOff ChorusType ChorusLPFilter ChorusLevel ChorusFeedback
    ChorusDelayTime ChorusRate ChorusDepth ChorusReverbSend ChorusMix GeneralOutputLevel
    GeneralSwapStereo EqualizerOnOff EqLowGain EqHighGain EqLowFreq EqHighFreq MIDIInputRoute"

# True when the option of the command takes a value.
_tonquill_takes_value() {
    local option
    for option in ${_tonquill_options[$1]}; do
        [[ $option == "$2=" ]] && return 0
    done
    return 1
}

# Completes the value of an option of the command; false when it takes none.
_tonquill_value() {
    local command=$1 option=$2
    _tonquill_takes_value "$command" "$option" || return 1
    case $option in
    --from) _filedir '[tT][qQ][pP]' ;;
    --include | --exclude)
        # A list separated by commas: the name being typed is the part after the last comma.
        local done=${cur%"${cur##*,}"}
        mapfile -t COMPREPLY < <(compgen -P "$done" -W "all $_tonquill_parameters" -- "${cur##*,}")
        compopt -o nospace
        ;;
    --memory) mapfile -t COMPREPLY < <(compgen -W "flash ram" -- "$cur") ;;
    --memory-format) mapfile -t COMPREPLY < <(compgen -W "raw listing" -- "$cur") ;;
    --serial)
        # The USB adapters a board hangs on, before any other path.
        if [[ $cur ]]; then
            _filedir
        else
            mapfile -t COMPREPLY < <(compgen -G '/dev/ttyUSB*'; compgen -G '/dev/ttyACM*')
        fi
        ;;
    --rawmidi)
        [[ $cur ]] || cur=/dev/snd/midi
        _filedir
        ;;
    --memory-image) _filedir ;;
    esac
    return 0
}

# Completes the argument number n (from 0) of the command.
_tonquill_argument() {
    local command=$1 n=$2
    case $command:$n in
    show:0 | write:0) _filedir '[tT][qQ][pP]' ;;
    write:*)
        mapfile -t COMPREPLY < <(compgen -S = -W "$_tonquill_parameters" -- "$cur")
        compopt -o nospace
        ;;
    upload:0) _filedir '@([tT][qQ][pPbB]|[bB][iI][nN])' ;;
    esac
}

_tonquill() {
    local cur prev words cword split
    _init_completion -s || return

    # The command the words before the cursor name, and how many arguments it has been given.
    local command=tonquill arguments=0 i word
    for ((i = 1; i < cword; i++)); do
        word=${words[i]}
        if [[ $word == -* ]]; then
            _tonquill_takes_value "$command" "$word" && ((i++))
        elif [[ " ${_tonquill_subcommands[$command]-} " == *" $word "* ]]; then
            command=$word
            arguments=0
        else
            ((arguments++))
        fi
    done

    _tonquill_value "$command" "$prev" && return
    $split && return
    if [[ $cur == -* ]]; then
        mapfile -t COMPREPLY < <(compgen -W "${_tonquill_options[$command]//=/}" -- "$cur")
    elif [[ ${_tonquill_subcommands[$command]-} ]]; then
        mapfile -t COMPREPLY < <(compgen -W "${_tonquill_subcommands[$command]}" -- "$cur")
    else
        _tonquill_argument "$command" "$arguments"
    fi
} &&
    complete -F _tonquill tonquill
