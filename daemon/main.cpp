// ormaveld: keeps terminal sessions alive while the application is away.
#include <csignal>

#include "daemon/daemon_main.h"

int main() {
  // A client that vanishes must cost its connection, not the daemon.
  std::signal(SIGPIPE, SIG_IGN);
  return ormaveld::main(ormaveld::listening_path());
}
