#pragma once
// A stand-in that cannot act on this machine says so once on standard error, then stays quiet.
#include <atomic>
#include <cstdio>
#include <string_view>

namespace ormavel::platform {

class NoticeOnce {
 public:
  void say(std::string_view line) {
    if (said_.exchange(true)) return;
    std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
  }

 private:
  std::atomic<bool> said_{false};
};

}  // namespace ormavel::platform
