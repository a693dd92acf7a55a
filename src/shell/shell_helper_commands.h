#pragma once
// The page's commands for the shell helpers: dir_check, open_external, ime_debug_log,
// select_ascii_input and list_monospace_fonts.
#include <memory>

#include "core/dispatcher.h"
#include "host/runtime.h"
#include "platform/font_catalog.h"
#include "platform/input_source.h"
#include "platform/opener.h"

namespace ormavel::shell {

/// The platform stand-ins these commands use; tests put fakes in their place.
struct HelperPlatform {
  std::unique_ptr<platform::Opener> opener = platform::make_opener();
  std::unique_ptr<platform::InputSource> input_source = platform::make_input_source();
  std::unique_ptr<platform::FontCatalog> fonts = platform::make_font_catalog();
};

/// helpers and runtime must outlive the dispatcher.
void register_shell_helper_commands(core::Dispatcher& dispatcher, HelperPlatform& helpers, host::Runtime& runtime);

}  // namespace ormavel::shell
