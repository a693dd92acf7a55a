/*
 * Sends each call by its command prefix either to the built-ins or to the application's handler,
 * and rejects it when the chosen side returns false.
 */
#include "host/invoke_router.h"

#include "host/builtins.h"

namespace ormavel::host {

InvokeRouter::InvokeRouter(WindowHost& windows, CommandHandler commands, const AppContext& context)
    : windows_(windows), commands_(std::move(commands)), context_(context) {}

void InvokeRouter::route(Invoke inv) {
  // Handlers can then look up arguments by key even when the page sent null or a list.
  if (!inv.args.is_object()) inv.args = Json::object();
  if (inv.command.starts_with(kBuiltinPrefix)) {
    if (!handle_builtin(inv, windows_, context_)) inv.responder.reject(inv.command + " not allowed");
    return;
  }
  // An empty handler is tested first, since calling an empty std::function throws.
  if (!commands_ || !commands_(inv, windows_)) inv.responder.reject("command " + inv.command + " not found");
}

}  // namespace ormavel::host
