#include "base/owned_fd.h"

#include <unistd.h>

namespace ormavel::base {

void OwnedFd::reset(int fd) {
  // Taking the descriptor already held must not close it.
  if (fd_ >= 0 && fd_ != fd) ::close(fd_);
  fd_ = fd;
}

}  // namespace ormavel::base
