#include "app/menu_commands.h"

#include <string>

namespace ormavel::app {

void register_menu_commands(core::Dispatcher& dispatcher) {
  using core::CallContext;
  using core::CommandResult;
  using core::Json;

  // Entries that are not text are left out rather than refusing the whole map; no language
  // means Japanese. The menu is rebuilt on the main loop after the answer.
  dispatcher.add_sync<std::optional<Json>, std::optional<Json>>(
      "set_accelerators", {"accels", "lang"},
      [](CallContext& c, std::optional<Json> accels, std::optional<Json> lang) -> CommandResult {
        host::AcceleratorMap map;
        if (accels && accels->is_object())
          for (const auto& [id, accel] : accels->items())
            if (accel.is_string()) map.emplace(id, accel.get<std::string>());
        c.windows.set_menu_accelerators(map, lang && lang->is_string() ? lang->get<std::string>() : "ja");
        return nullptr;
      });
}

}  // namespace ormavel::app
