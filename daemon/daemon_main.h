#pragma once
// The daemon program: one socket, a thread per client, sessions that outlive every client.
#include <filesystem>

namespace ormaveld {

/// ORMAVELD_SOCKET when it is set and is UTF-8 text, else ormaveld-{uid}.sock in the private
/// runtime folder.
[[nodiscard]] std::filesystem::path listening_path();

/// Runs the daemon on `path`; returns the exit status when it does not serve (0: another daemon
/// answers there; 1: the socket cannot be made). A "shutdown" request ends the process with 0.
int main(const std::filesystem::path& path);

}  // namespace ormaveld
