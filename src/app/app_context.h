#pragma once
// The application's build-time configuration, turned into a value at start-up.
#include <optional>
#include <string>

namespace ormavel::app {

struct MainWindowConfig {
  std::string label = "main";
  std::string title = "Ormavel";
  int width = 980;
  int height = 640;
};

struct AppContext {
  std::string product_name;
  std::string version;
  std::string identifier;
  MainWindowConfig main_window;
};

[[nodiscard]] AppContext build_app_context();

/// Builds the context on its own thread with an 8 MiB stack, as start-up requires;
/// none when that thread cannot run or the context cannot be built.
[[nodiscard]] std::optional<AppContext> build_app_context_on_context_thread();

}  // namespace ormavel::app
