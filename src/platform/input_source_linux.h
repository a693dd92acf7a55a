#pragma once
#include <functional>
#include <memory>
#include <string>

#include "platform/input_source.h"
#include "platform/notice_once.h"

namespace ormavel::platform {

/// Fcitx 5 on the session bus (deactivating it leaves the group's keyboard layout), else IBus on
/// its own bus (its first active "xkb:" engine); without either it says so once and does nothing.
class DbusInputSource : public InputSource {
 public:
  enum class Outcome { fcitx, ibus, no_ascii_layout, unavailable };

  void select_ascii() override { select_ascii([](Outcome) {}); }
  /// The same, telling done how it ended (on the loop of the calling thread).
  void select_ascii(std::function<void(Outcome)> done);

 private:
  std::shared_ptr<NoticeOnce> notice_ = std::make_shared<NoticeOnce>();
};

/// The IBus bus address: $IBUS_ADDRESS, else the address file that ibus-daemon writes for this
/// display under the configuration folder ($IBUS_ADDRESS_FILE names another). Empty when none.
[[nodiscard]] std::string ibus_address();

}  // namespace ormavel::platform
