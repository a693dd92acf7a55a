#pragma once
// The application menu as plain data: four submenus of items with their labels and the
// shortcut each one shows. The desktop host turns it into a menu bar; the page's keys stay the
// page's, so a shortcut here is only shown.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ormavel::host {

/// Item id → the page's accelerator text ("Ctrl+Shift+T", "Alt+Plus", "Cmd+\").
using AcceleratorMap = std::map<std::string, std::string, std::less<>>;

struct AppMenuItem;
using AppMenuSection = std::vector<AppMenuItem>;

struct AppMenuItem {
  std::string id;     ///< the action sent to the page ("about" is answered natively); empty for a submenu
  std::string label;
  std::string accel;  ///< in GTK's form ("<Control><Shift>t"); empty for none
  std::vector<AppMenuSection> submenu;  ///< sections of a submenu item
  friend bool operator==(const AppMenuItem&, const AppMenuItem&) = default;
};

struct AppSubmenu {
  std::string title;
  std::vector<AppMenuSection> sections;
  friend bool operator==(const AppSubmenu&, const AppSubmenu&) = default;
};

using AppMenu = std::vector<AppSubmenu>;

/// Id of the About item, which the host answers itself.
inline constexpr std::string_view kAboutItem = "about";
/// Quit's shortcut, the only one the host binds: it is no page action.
inline constexpr std::string_view kQuitAccel = "<Control><Shift>q";

/// The page's accelerator text in GTK's form; none when it names a key or modifier the menu
/// does not know.
[[nodiscard]] std::optional<std::string> gtk_accelerator_of(std::string_view page_accel);

/// The whole menu: English labels for exactly "en", Japanese otherwise. Items whose shortcut
/// follows the page take it from the map; the fixed ones (quit, copy, paste, select all, the
/// numbered tabs) keep theirs whatever the map holds.
[[nodiscard]] AppMenu build_app_menu(const AcceleratorMap& accels, std::string_view lang);

/// The page's default keys for the desktop window, in its accelerator texts: the menu shows them
/// from the start, before the page has loaded and sent the user's keys.
[[nodiscard]] const AcceleratorMap& default_accelerators();

}  // namespace ormavel::host
