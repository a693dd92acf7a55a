// Desktop build: gtk_application_inhibit through the running GtkApplication, on the main thread;
// a run without one (browser mode) asks logind instead.
#include <gtk/gtk.h>

#include <cstdio>
#include <memory>
#include <utility>

#include "host/main_thread.h"
#include "platform/sleep_inhibitor.h"
#include "platform/sleep_inhibitor_logind.h"

namespace ormavel::platform {
namespace {

class GtkSleepInhibitor : public SleepInhibitor {
 public:
  // Posted rather than called: the caller may hold its own lock, and the main thread may want it.
  // Posts from one thread run in order, so a release always finds the cookie of its hold.
  void hold() override {
    host::post_to_main([state = state_] {
      GtkApplication* app = running_application();
      if (!app) {
        if (!state->logind) state->logind = make_logind_sleep_inhibitor();
        state->logind_held = true;
        return state->logind->hold();
      }
      state->cookie = gtk_application_inhibit(app, nullptr, GTK_APPLICATION_INHIBIT_SUSPEND, "Ormavel: iPhone connected");
      if (state->cookie == 0) std::fprintf(stderr, "[awake] 電源管理の申し立てに失敗: 0x%x\n", state->cookie);
    });
  }

  void release() override {
    host::post_to_main([state = state_] {
      if (std::exchange(state->logind_held, false)) state->logind->release();
      GtkApplication* app = running_application();
      if (app && state->cookie != 0) gtk_application_uninhibit(app, state->cookie);
      state->cookie = 0;
    });
  }

 private:
  struct State {
    // Touched only on the main thread.
    guint cookie = 0;  ///< 0 while GTK holds nothing
    std::unique_ptr<SleepInhibitor> logind;
    bool logind_held = false;
  };

  /// The application of this process when it is up and is the primary instance.
  static GtkApplication* running_application() {
    GApplication* app = g_application_get_default();
    if (!app || !GTK_IS_APPLICATION(app) || !g_application_get_is_registered(app) || g_application_get_is_remote(app))
      return nullptr;
    return GTK_APPLICATION(app);
  }

  std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace

std::unique_ptr<SleepInhibitor> make_sleep_inhibitor() { return std::make_unique<GtkSleepInhibitor>(); }

}  // namespace ormavel::platform
