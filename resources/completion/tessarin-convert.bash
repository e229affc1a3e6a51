# bash completion for tessarin-convert: its options, the output notations
# after -t/--to, the counts after -F/--from, the zone names after
# -z/--zone, and file names after -f/--file.
# The zone names of the system's database: its own list, where it has one.
_tessarin_convert_zones() {
  local folder=${TZDIR:-/usr/share/zoneinfo}
  echo UTC
  if [[ -r $folder/tzdata.zi ]]; then
    awk '$1 == "Z" { print $2 } $1 == "L" { print $3 }' "$folder/tzdata.zi"
  elif [[ -r $folder/zone1970.tab ]]; then
    cut -f3 "$folder/zone1970.tab" | grep -v '^#'
  fi
}

_tessarin_convert() {
  local cur prev words cword
  _init_completion -s 2>/dev/null || {
    cur=${COMP_WORDS[COMP_CWORD]}
    prev=${COMP_WORDS[COMP_CWORD - 1]}
  }
  local keys='s s0 s1 s2 s3 s4 s5 s6 j g q u x i i0 i1 i2 i3 i4 i5 i6 i7 i8 i9 l l0 l1 l2 l3 l4 l5 l6 l7 l8 l9 jd mjd http tai64n tai64 tai tai0 tai1 tai2 tai3 tai4 tai5 tai6 tai7 tai8 tai9 discord-markup ms us ns filetime ticks excel excel1904 cocoa webkit ntp gps gps-week uuid7 uuid1 uuid6 ulid objectid ksuid discord twitter stardate julian gregorian quadcent unix unix-hex rfc3339 local julian-day modified-julian-day http-date tai64n-label tai64-label tai-time discord-timestamp unix-ms unix-us unix-ns windows-filetime dotnet-ticks excel-1900 excel-1904 chrome gps-seconds gps-week-seconds uuid-v7 uuid-v1 uuid-v6 mongodb-objectid discord-snowflake x-snowflake'
  local counts='u jd mjd ms us ns filetime ticks excel excel1904 cocoa webkit ntp gps unix julian-day modified-julian-day unix-ms unix-us unix-ns windows-filetime dotnet-ticks excel-1900 excel-1904 chrome gps-seconds auto discord twitter discord-snowflake x-snowflake'
  case $prev in
    -t | --to)
      COMPREPLY=($(compgen -W "$keys" -- "$cur"))
      return
      ;;
    -F | --from)
      COMPREPLY=($(compgen -W "$counts" -- "$cur"))
      return
      ;;
    -f | --file)
      COMPREPLY=($(compgen -f -- "$cur"))
      return
      ;;
    -z | --zone)
      COMPREPLY=($(compgen -W "$(_tessarin_convert_zones)" -- "$cur"))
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
    --largest=*)
      COMPREPLY=($(compgen -W "year month week day hour minute second" -- "${cur#--largest=}"))
      return
      ;;
    --empty=*)
      COMPREPLY=($(compgen -W "keep now error" -- "${cur#--empty=}"))
      return
      ;;
    --from=*)
      COMPREPLY=($(compgen -W "$counts" -- "${cur#--from=}"))
      return
      ;;
    --zone=*)
      COMPREPLY=($(compgen -W "$(_tessarin_convert_zones)" -- "${cur#--zone=}"))
      return
      ;;
    -*)
      COMPREPLY=($(compgen -W '-t --to= -F --from= -a --all -s --scan --field= -d --delimiter= --header --diff --calendar --largest= --now= --in-format= --empty= -z --zone= -f --file= -j --jobs= --line-buffered -h --help -V --version' -- "$cur"))
      [[ ${COMPREPLY-} == *= ]] && compopt -o nospace 2>/dev/null
      return
      ;;
  esac
}
complete -F _tessarin_convert tessarin-convert
