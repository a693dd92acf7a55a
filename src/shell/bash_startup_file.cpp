#include "shell/bash_startup_file.h"

namespace ormavel::shell {
namespace {

// --rcfile makes bash skip the profile files, so they are read here as bash -l reads them; a home
// with none of them gets ~/.bashrc, which an interactive bash would read otherwise. The variable
// that named this file is not handed on to the shell's programs.
constexpr std::string_view kUserFiles = R"sh(unset ORMAVEL_BASH_RCFILE
[ -r /etc/profile ] && . /etc/profile
_ormavel_profile=
for _ormavel_file in ~/.bash_profile ~/.bash_login ~/.profile; do
  [ -r "$_ormavel_file" ] && { _ormavel_profile=$_ormavel_file; break; }
done
if [ -n "$_ormavel_profile" ]; then . "$_ormavel_profile"; elif [ -r ~/.bashrc ]; then . ~/.bashrc; fi
unset _ormavel_file _ormavel_profile
)sh";

// The hooks need PROMPT_COMMAND as an array (bash 5.1); the user's hooks run between ours. The
// prompt hooks pass the status they got on, so the user's hooks and prompt see the command's; no
// trap is set, so the user's DEBUG trap stays as it is. The folder is percent-encoded byte by byte
// (C locale) outside a small safe set, as the zsh files send it.
constexpr std::string_view kHooks = R"sh(
if (( BASH_VERSINFO[0] * 100 + BASH_VERSINFO[1] >= 501 )); then
_ormavel_encode() {
  local LC_ALL=C text=$1 i c
  _ORMAVEL_ENCODED=
  for (( i = 0; i < ${#text}; i++ )); do
    c=${text:i:1}
    case $c in
      [$2]) _ORMAVEL_ENCODED+=$c ;;
      *) printf -v c '%%%02X' "'$c"; _ORMAVEL_ENCODED+=$c ;;
    esac
  done
}
_ormavel_cmd_end() {
  local ec=$?
  if [[ -n ${_ORMAVEL_T0-} ]]; then
    printf '\e]133;D;%s;%s\a' "$ec" "$(( EPOCHSECONDS - _ORMAVEL_T0 ))"
    unset _ORMAVEL_T0
  fi
  return $ec
}
_ormavel_prompt_start() {
  local ec=$? title=${PWD##*/} host
  [[ $PWD == / ]] && title=/
  [[ $PWD == "${HOME-}" ]] && title='~'
  _ormavel_encode "$HOSTNAME" 'A-Za-z0-9.-'
  host=$_ORMAVEL_ENCODED
  _ormavel_encode "$PWD" 'A-Za-z0-9/._~-'
  printf '\e]2;%s\a\e]7;file://%s%s\a\e]133;A\a' "${title//[[:cntrl:]]/?}" "$host" "$_ORMAVEL_ENCODED"
  return $ec
}
PROMPT_COMMAND=(_ormavel_cmd_end "${PROMPT_COMMAND[@]}" _ormavel_prompt_start)
# PS0 is shown once a command line has been read, before it runs (not for an empty line); the
# subscript of an unset array stores the start time as it is shown.
PS0='\e]133;C\a${_ormavel_none[_ORMAVEL_T0 = EPOCHSECONDS]-}'"${PS0-}"
fi
)sh";

}  // namespace

StartupFile bash_startup_file() { return {"bashrc", std::string(kUserFiles) + std::string(kHooks)}; }

}  // namespace ormavel::shell
