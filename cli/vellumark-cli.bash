# bash completion for vellumark-cli: its options as its --help lists them,
# the values of those that take a few, folders where a folder goes, and
# photos and folders elsewhere.

_vellumark_cli_options()
{
    # The option lines begin with blanks and the option; "--[no-]box"
    # stands for --box and --no-box.
    vellumark-cli --help 2>/dev/null |
        sed -nE 's/^ +(-[a-z], )?(--(\[no-\])?[a-z-]+).*/\2/p' |
        sed -E 's/^--\[no-\](.*)$/--\1\n--no-\1/'
}

_vellumark_cli()
{
    local cur prev words cword split
    _init_completion -s || return

    case $prev in
        --output | -o | --watch)
            _filedir -d
            return
            ;;
        --choices)
            _filedir ini
            return
            ;;
        --if-exists)
            COMPREPLY=($(compgen -W 'fail skip overwrite rename' -- "$cur"))
            return
            ;;
        --corner)
            COMPREPLY=($(compgen -W 'bottom-left bottom-right top-left top-right center top-center
                middle-left middle-right bottom-center' -- "$cur"))
            return
            ;;
        --effect)
            COMPREPLY=($(compgen -W 'none outline shadow' -- "$cur"))
            return
            ;;
        --resize)
            COMPREPLY=($(compgen -W 'off long-edge width megapixels' -- "$cur"))
            return
            ;;
        --font)
            local IFS=$'\n'
            COMPREPLY=($(compgen -W "$(fc-list : family 2>/dev/null | sed 's/,.*//' | sort -u)" -- "$cur"))
            return
            ;;
        --text | --name-pattern | --size | --color | --box-color | --box-opacity | --x | --y | --effect-color | \
            --effect-width | --quality | --resize-limit | --dpi | --jobs | -j | --artist | --copyright)
            return
            ;;
    esac
    $split && return

    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "$(_vellumark_cli_options)" -- "$cur"))
        [[ ${COMPREPLY-} == *= ]] && compopt -o nospace
        return
    fi
    _filedir '@(jpg|JPG|jpeg|JPEG)'
} &&
    complete -F _vellumark_cli vellumark-cli
