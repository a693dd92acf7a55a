#pragma once
#include <string>
#include <vector>

#include "platform/font_catalog.h"

namespace ormavel::shell {

/// The monospaced families the settings offer: trimmed, without empty or "."-hidden names,
/// each once, in ascending byte order.
[[nodiscard]] std::vector<std::string> monospace_fonts(platform::FontCatalog& catalog);

}  // namespace ormavel::shell
