#pragma once
// The start-up file that every bash of a pane reads through --rcfile: it reads the user's own files
// as a login bash would, then adds hooks that report title, folder and command marks in the same
// form as the zsh files, keeping the user's PROMPT_COMMAND, traps, PS0 and prompt.
#include "shell/shell_integration.h"

namespace ormavel::shell {

/// "bashrc" and its text.
[[nodiscard]] StartupFile bash_startup_file();

}  // namespace ormavel::shell
