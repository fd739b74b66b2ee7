# Bash completion for quarvix: its options and their long spellings, their
# values, the /MODE letters, and file names.

_quarvix()
{
    # The word up to the cursor, whole: bash splits words at ':' too.
    local line=${COMP_LINE:0:COMP_POINT}
    local cur=${line##*[[:space:]]}
    local word
    local -a modes=(0 1 2 3 4 5 6 7 8 9 A B C D E)
    # The long spellings, given in lower case; a value follows "=".
    local long="--4dos --no-4dos --cls --no-cls --colors= --comp= --conv --no-conv --info
        --no-info --mode= --mono --no-mono --palf= --paln= --pause --no-pause --sound --no-sound
        --help --version --"
    COMPREPLY=()

    # After "--" every word is a file name.
    for word in "${COMP_WORDS[@]:1:COMP_CWORD-1}"; do
        if [[ $word == -- ]]; then
            compopt -o filenames 2>/dev/null
            mapfile -t COMPREPLY < <(compgen -f -- "$cur")
            return
        fi
    done

    # Options are case-blind: they are offered in capitals.
    local upper=${cur^^}
    case $upper in
        [/-]MODE:*)
            mapfile -t COMPREPLY < <(compgen -W "${modes[*]/#/${cur:0:1}MODE:}" -- "$upper")
            ;;
        [/-]COLORS:* | [/-]COLO:*)
            mapfile -t COMPREPLY < <(compgen -W "${cur:0:1}COLORS:256 ${cur:0:1}COLORS:32768" -- "$upper")
            ;;
        [/-]COMP:*)
            mapfile -t COMPREPLY < <(compgen -W "${cur:0:1}COMP:RLE ${cur:0:1}COMP:NONE" -- "$upper")
            ;;
        [/-]PALN:*)
            mapfile -t COMPREPLY < <(compgen -W "${cur:0:1}PALN:0 ${cur:0:1}PALN:1 ${cur:0:1}PALN:2" -- "$upper")
            ;;
        [/-]PAUSE:* | [/-]SOUND:* | [/-]CLS:*)
            local option=${upper%%:*}
            mapfile -t COMPREPLY < <(compgen -W "$option:+ $option:-" -- "$upper")
            ;;
        [/-]PALF:*)
            # A palette file: the name behind the colon.
            local prefix=${cur%%:*}:
            compopt -o filenames 2>/dev/null
            mapfile -t COMPREPLY < <(compgen -f -- "${cur#*:}")
            COMPREPLY=("${COMPREPLY[@]/#/$prefix}")
            ;;
        --MODE=*)
            mapfile -t COMPREPLY < <(compgen -W "${modes[*]/#/--mode=}" -- "--mode=${upper#*=}")
            ;;
        --COLORS=*)
            mapfile -t COMPREPLY < <(compgen -W "--colors=256 --colors=32768" -- "$cur")
            ;;
        --COMP=*)
            mapfile -t COMPREPLY < <(compgen -W "--comp=rle --comp=none" -- "$cur")
            ;;
        --PAUSE=* | --SOUND=* | --CLS=*)
            local option=${cur%%=*}
            mapfile -t COMPREPLY < <(compgen -W "$option=+ $option=-" -- "$cur")
            ;;
        --PALN=*)
            mapfile -t COMPREPLY < <(compgen -W "--paln=0 --paln=1 --paln=2" -- "$cur")
            ;;
        --PALF=*)
            compopt -o filenames 2>/dev/null
            mapfile -t COMPREPLY < <(compgen -f -- "${cur#*=}")
            COMPREPLY=("${COMPREPLY[@]/#/--palf=}")
            ;;
        --*)
            mapfile -t COMPREPLY < <(compgen -W "$long" -- "$cur")
            [[ ${COMPREPLY[*]} == *= ]] && compopt -o nospace 2>/dev/null
            ;;
        [/-]*)
            local p=${cur:0:1}
            mapfile -t COMPREPLY < <(compgen -W "${p}4DOS ${p}CLS ${p}COLORS: ${p}COMP: ${p}CONV ${p}H
                ${p}INFO ${p}MODE: ${p}MONO ${p}PALF: ${p}PALN: ${p}PAUSE: ${p}SOUND:" -- "$upper")
            [[ $p == - && ${#cur} -le 2 ]] && mapfile -t -O ${#COMPREPLY[@]} COMPREPLY < <(compgen -W "$long" -- "$cur")
            # A word ending in ':' waits for its value.
            [[ ${COMPREPLY[*]} == *: ]] && compopt -o nospace 2>/dev/null
            ;;
        *)
            compopt -o filenames 2>/dev/null
            mapfile -t COMPREPLY < <(compgen -f -- "$cur")
            return
            ;;
    esac

    # Bash replaces only the part of the word behind its last ':' or '='.
    local breaks=${COMP_WORDBREAKS//[^:=]/}
    if [[ -n $breaks && $cur == *[$breaks]* ]]; then
        local before=${cur%"${cur##*[$breaks]}"}
        COMPREPLY=("${COMPREPLY[@]#"${before^^}"}")
        COMPREPLY=("${COMPREPLY[@]#"$before"}")
    fi
}

complete -F _quarvix quarvix
