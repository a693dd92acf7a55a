#pragma once
// The application's build-time configuration as the host runs with it: who it is, its main
// window, which windows may use the framework's operations and which user files the page may load.
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ormavel::host {

/// A workspace window's record; the main window's comes from the context, extra windows share it.
struct WindowRecord {
  std::string label;
  std::string title;
  int width = 0;
  int height = 0;
};

struct UpdaterConfig {
  std::string endpoint;  ///< HTTPS address of latest.json on the update host
  std::string pubkey;    ///< base64 of the two-line minisign public-key file
};

/// Shows the page's plain desktop notice (title, body, sound name or empty for none); the error
/// text when it could not be shown.
using PlainNotice =
    std::function<std::optional<std::string>(const std::string& title, const std::string& body, const std::string& sound)>;

struct AppContext {
  std::string product_name;
  std::string version;
  std::string identifier;
  WindowRecord main_window;
  UpdaterConfig updater;
  /// Window label patterns granted the framework's built-in operations ("w*": any label starting with w).
  std::vector<std::string> granted_windows;
  /// The only files the page may load from disk, as "$APPDATA/folder/**".
  std::string asset_scope;
  /// Behind builtin.notification.notify; unset, that call fails.
  PlainNotice plain_notice;
};

}  // namespace ormavel::host
