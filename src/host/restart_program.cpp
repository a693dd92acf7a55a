#include "host/restart_program.h"

#include <unistd.h>

#include <mutex>

namespace ormavel::host {
namespace {

std::mutex mutex;
// /proc/self/exe names the file that started the run, even after an update replaced it.
std::filesystem::path program = "/proc/self/exe";

}  // namespace

void set_restart_program(std::filesystem::path path) {
  std::lock_guard lock(mutex);
  program = std::move(path);
}

void exec_restart(char* const argv[]) {
  std::filesystem::path target;
  {
    std::lock_guard lock(mutex);
    target = program;
  }
  // Nothing of this run goes over to the next (the daemon link, connections of the runtime).
  ::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
  ::execv(target.c_str(), argv);
}

}  // namespace ormavel::host
