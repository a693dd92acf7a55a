// Build without the desktop window: nothing can hold the machine awake.
#include "platform/notice_once.h"
#include "platform/sleep_inhibitor.h"

namespace ormavel::platform {
namespace {

class HeadlessSleepInhibitor : public SleepInhibitor {
 public:
  void hold() override { notice_.say("[awake] デスクトップ版ではないため、スリープを止められません"); }
  void release() override {}

 private:
  NoticeOnce notice_;
};

}  // namespace

std::unique_ptr<SleepInhibitor> make_sleep_inhibitor() { return std::make_unique<HeadlessSleepInhibitor>(); }

}  // namespace ormavel::platform
