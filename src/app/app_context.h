#pragma once
// The application's build-time configuration, turned into a value at start-up.
#include <optional>
#include <string>
#include <vector>

namespace ormavel::app {

struct MainWindowConfig {
  std::string label = "main";
  std::string title = "Ormavel";
  int width = 980;
  int height = 640;
};

struct UpdaterConfig {
  std::string endpoint;  ///< HTTPS address of latest.json on the update host
  std::string pubkey;    ///< base64 of the two-line minisign public-key file
};

struct AppContext {
  std::string product_name;
  std::string version;
  std::string identifier;
  MainWindowConfig main_window;
  UpdaterConfig updater;
  /// Window label patterns granted the framework's built-in operations.
  std::vector<std::string> granted_windows;
  /// The only files the page may load from disk: under the data folder's backgrounds.
  std::string asset_scope;
};

[[nodiscard]] AppContext build_app_context();

/// Builds the context on its own thread with an 8 MiB stack, as start-up requires;
/// none when that thread cannot run or the context cannot be built.
[[nodiscard]] std::optional<AppContext> build_app_context_on_context_thread();

}  // namespace ormavel::app
