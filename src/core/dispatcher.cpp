/*
 * Looks up a call's command and runs its entry inline or as a runtime task.
 */
#include "core/dispatcher.h"

namespace ormavel::core {

bool Dispatcher::dispatch(host::Invoke& inv, host::WindowHost& windows) {
  auto it = table_.find(inv.command);
  if (it == table_.end()) return false;
  const Entry& entry = it->second;
  if (!entry.async) {
    CallContext ctx{inv.window, state_, windows};
    entry.run(ctx, inv.args, inv.responder);
    return true;
  }
  // The task can outlive inv, so its parts are copied; entry, windows and this are not, and must
  // still exist when it runs.
  runtime_.spawn([this, &entry, &windows, window = inv.window, args = inv.args, responder = inv.responder] {
    CallContext ctx{window, state_, windows};
    entry.run(ctx, args, responder);
  });
  return true;
}

}  // namespace ormavel::core
