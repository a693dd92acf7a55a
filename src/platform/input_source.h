#pragma once
// Switching the keyboard to an ASCII-capable layout, for example when a palette that expects
// Latin letters opens while a Japanese input method is on.
#include <memory>

namespace ormavel::platform {

class InputSource {
 public:
  virtual ~InputSource() = default;
  /// Starts the switch and returns at once; call it on the main thread, whose loop finishes it.
  virtual void select_ascii() = 0;
};

[[nodiscard]] std::unique_ptr<InputSource> make_input_source();

}  // namespace ormavel::platform
