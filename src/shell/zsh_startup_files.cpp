#include "shell/zsh_startup_files.h"

namespace ormavel::shell {
namespace {

// Falls back to the home folder when the spawner gave no user folder or pointed it at ours.
constexpr std::string_view kGuard =
    R"([[ -z "$ORMAVEL_ORIG_ZDOTDIR" || "$ORMAVEL_ORIG_ZDOTDIR" == "$ZDOTDIR" || "${ORMAVEL_ORIG_ZDOTDIR:t}" == "ormavel-zsh" ]] && ORMAVEL_ORIG_ZDOTDIR="$HOME")"
    "\n";

constexpr std::string_view kHistoryDefaults =
    ": ${HISTFILE:=${ORMAVEL_ORIG_ZDOTDIR}/.zsh_history}\n"
    ": ${ZSH_COMPDUMP:=${ORMAVEL_ORIG_ZDOTDIR}/.zcompdump}\n";

constexpr std::string_view kHistoryRepair =
    R"([[ "${HISTFILE:h}" == "$ZDOTDIR" ]] && HISTFILE="${ORMAVEL_ORIG_ZDOTDIR}/.zsh_history")"
    "\n";

// The folder report is percent-encoded byte by byte (C locale) outside a small safe set and printed
// raw, so a "%" or a control character in a folder name can neither be mangled by prompt expansion
// nor reach the terminal as an escape sequence.
constexpr std::string_view kHooks =
    "\n"
    "autoload -Uz add-zsh-hook 2>/dev/null\n"
    "zmodload zsh/datetime 2>/dev/null\n"
    R"(_ormavel_set_title() { print -Pn "\e]2;%1~\a" })"
    "\n"
    R"(_ormavel_set_cwd() { setopt localoptions extendedglob; local LC_ALL=C; print -rn -- $'\e]7;file://'"${HOST//(#m)[^A-Za-z0-9.-]/%${(l:2::0:)$(( [##16] #MATCH ))}}${PWD//(#m)[^A-Za-z0-9\/._~-]/%${(l:2::0:)$(( [##16] #MATCH ))}}"$'\a' })"
    "\n"
    R"(_ormavel_prompt_start() { print -Pn "\e]133;A\a" })"
    "\n"
    R"(_ormavel_cmd_start() { _ORMAVEL_T0=$EPOCHSECONDS; print -Pn "\e]133;C\a" })"
    "\n"
    "_ormavel_cmd_end() {\n"
    "  local ec=$?\n"
    R"(  [[ -z "$_ORMAVEL_T0" ]] && return)"
    "\n"
    "  local dur=$(( EPOCHSECONDS - _ORMAVEL_T0 ))\n"
    "  unset _ORMAVEL_T0\n"
    R"(  print -Pn "\e]133;D;${ec};${dur}\a")"
    "\n"
    "}\n"
    "if (( $+functions[add-zsh-hook] )); then\n"
    "  add-zsh-hook chpwd _ormavel_set_title\n"
    "  add-zsh-hook precmd _ormavel_set_title\n"
    "  add-zsh-hook chpwd _ormavel_set_cwd\n"
    "  add-zsh-hook precmd _ormavel_set_cwd\n"
    "  add-zsh-hook precmd _ormavel_prompt_start\n"
    "  add-zsh-hook preexec _ormavel_cmd_start\n"
    "  typeset -ga precmd_functions\n"
    "  precmd_functions=(_ormavel_cmd_end ${precmd_functions:#_ormavel_cmd_end})\n"
    "fi\n";

std::string source_line(std::string_view name) {
  const std::string file = "${ORMAVEL_ORIG_ZDOTDIR}/" + std::string(name);
  return "[ -f \"" + file + "\" ] && source \"" + file + "\"\n";
}

}  // namespace

std::array<StartupFile, 4> zsh_startup_files() {
  const std::string guard(kGuard);
  return {{
      {".zshenv", guard + std::string(kHistoryDefaults) + guard + source_line(".zshenv")},
      {".zprofile", guard + source_line(".zprofile")},
      {".zlogin", guard + source_line(".zlogin")},
      {".zshrc", guard + std::string(kHistoryRepair) + source_line(".zshrc") + std::string(kHooks)},
  }};
}

}  // namespace ormavel::shell
