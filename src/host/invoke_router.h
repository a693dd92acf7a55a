#pragma once
#include "host/app_context.h"
#include "host/bridge.h"
#include "host/window_host.h"

namespace ormavel::host {

/// Sends one page call to the framework's built-in operations or the application's commands,
/// and refuses what neither knows. Runs on the main loop.
class InvokeRouter {
 public:
  InvokeRouter(WindowHost& windows, CommandHandler commands, const AppContext& context);
  void route(Invoke inv);

 private:
  WindowHost& windows_;
  CommandHandler commands_;
  const AppContext& context_;
};

}  // namespace ormavel::host
