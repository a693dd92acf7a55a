#pragma once
// The application menu on the desktop: the menu bar at the top of every workspace window, its
// About dialog, and Quit's shortcut. The other shortcuts are only shown: the page keeps its keys, since a GTK shortcut
// would act before the page and twice, and would take keys the page is recording.
#include <gtk/gtk.h>

#include <functional>
#include <string>
#include <string_view>

#include "host/app_menu.h"

namespace ormavel::host {

/// The page under the application's menu bar (when it has one), for a workspace window.
[[nodiscard]] GtkWidget* below_app_menu_bar(GtkApplication* app, GtkWidget* page);

/// F10 goes to the page, not to GTK's window binding that opens the menu bar: terminal programs
/// use it.
void keep_f10_for_page(GtkWindow* window, GtkWidget* view);

class DesktopAppMenu {
 public:
  /// Installs the menu (with no page shortcuts yet) on the application; chosen gets every item
  /// but About. Main thread.
  DesktopAppMenu(GtkApplication* app, std::string version, std::function<void(std::string_view id)> chosen);
  DesktopAppMenu(const DesktopAppMenu&) = delete;
  DesktopAppMenu& operator=(const DesktopAppMenu&) = delete;

  /// Replaces the whole menu (unless it is the same); every window's menu bar follows. Main thread.
  void rebuild(const AppMenu& menu);

 private:
  static void on_item(GSimpleAction*, GVariant* id, gpointer self);

  GtkApplication* app_;
  std::string version_;
  std::function<void(std::string_view)> chosen_;
  AppMenu shown_;
};

}  // namespace ormavel::host
