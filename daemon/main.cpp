// ormaveld: keeps terminal sessions alive while the application is away.
#include <csignal>

#include "base/open_file_limit.h"
#include "daemon/daemon_main.h"

int main() {
  ormavel::base::raise_open_file_limit();
  // A client that vanishes must cost its connection, not the daemon.
  std::signal(SIGPIPE, SIG_IGN);
  return ormaveld::main(ormaveld::listening_path());
}
