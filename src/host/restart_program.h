#pragma once
// What a restart starts: the program an update installed, else this very program.
#include <filesystem>

namespace ormavel::host {

/// From now on a restart starts this program instead of the running one.
void set_restart_program(std::filesystem::path program);

/// Replaces this process with the restart program, given argv; descriptors of this run are closed
/// by the exec. Returns only when the exec failed.
void exec_restart(char* const argv[]);

}  // namespace ormavel::host
