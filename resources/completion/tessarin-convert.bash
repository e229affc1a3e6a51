# bash completion for tessarin-convert: its options, the output notations
# after -t/--to, and file names after -f/--file.
_tessarin_convert() {
  local cur prev words cword
  _init_completion -s 2>/dev/null || {
    cur=${COMP_WORDS[COMP_CWORD]}
    prev=${COMP_WORDS[COMP_CWORD - 1]}
  }
  local keys='s s0 s1 s2 s3 s4 s5 s6 g q j u x stardate gregorian quadcent julian unix unix-hex'
  case $prev in
    -t | --to)
      COMPREPLY=($(compgen -W "$keys" -- "$cur"))
      return
      ;;
    -f | --file)
      COMPREPLY=($(compgen -f -- "$cur"))
      return
      ;;
    -j | --jobs)
      COMPREPLY=($(compgen -W "1 2 4 8" -- "$cur"))
      return
      ;;
  esac
  case $cur in
    --to=*)
      COMPREPLY=($(compgen -W "$keys" -- "${cur#--to=}"))
      return
      ;;
    -*)
      COMPREPLY=($(compgen -W '-t --to= -a --all -f --file= -j --jobs= -h --help -V --version' -- "$cur"))
      [[ ${COMPREPLY-} == *= ]] && compopt -o nospace 2>/dev/null
      return
      ;;
  esac
}
complete -F _tessarin_convert tessarin-convert
