#pragma once
// Opening a file, folder or link with the desktop's default handler (the stand-in for /usr/bin/open).
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace ormavel::platform {

class Opener {
 public:
  virtual ~Opener() = default;
  /// Hands target to its handler without waiting for it; the system's error text when no
  /// handler could be started.
  [[nodiscard]] virtual std::optional<std::string> open(std::string_view target) = 0;
};

[[nodiscard]] std::unique_ptr<Opener> make_opener();

}  // namespace ormavel::platform
