/*
 * Turns the plain menu data into GTK menu models and keeps the bar of each workspace window in
 * step with them. Items share one application action and carry their id as its string target, so a
 * click or Quit's shortcut arrives in on_item, which opens the About dialog or passes the id to
 * the callback. below_app_menu_bar marks its column with a CSS class; rebuild later finds the bars
 * by that class.
 */
#include "host/app_menu_gtk.h"

#include <utility>

namespace ormavel::host {
namespace {

// The quit shortcut spells this name out again in "app.menu::quit", so the two must change
// together.
constexpr const char* kItemAction = "menu";
// The windows are transparent for the page's background opacity; the menu bar is not.
constexpr const char* kStyle = "box.ormavel-menu-column > menubar { background-color: @theme_bg_color; }";

// Calls itself for submenus and returns a reference the caller must release. Each append takes its
// own reference, which is why parts, submenus and entries are released right after being added.
GMenu* make_sections(const std::vector<AppMenuSection>& sections) {
  GMenu* menu = g_menu_new();
  for (const AppMenuSection& section : sections) {
    GMenu* part = g_menu_new();
    for (const AppMenuItem& item : section) {
      if (!item.submenu.empty()) {
        GMenu* submenu = make_sections(item.submenu);
        g_menu_append_submenu(part, item.label.c_str(), G_MENU_MODEL(submenu));
        g_object_unref(submenu);
        continue;
      }
      GMenuItem* entry = g_menu_item_new(item.label.c_str(), nullptr);
      // The new variant is floating and the menu item takes it over, so it is not released here.
      g_menu_item_set_action_and_target_value(entry, (std::string("app.") + kItemAction).c_str(),
                                              g_variant_new_string(item.id.c_str()));
      guint key = 0;
      GdkModifierType mods{};
      // Shown beside the label only; a shortcut GTK cannot read is left out.
      if (!item.accel.empty() && gtk_accelerator_parse(item.accel.c_str(), &key, &mods))
        g_menu_item_set_attribute(entry, "accel", "s", item.accel.c_str());
      g_menu_append_item(part, entry);
      g_object_unref(entry);
    }
    g_menu_append_section(menu, nullptr, G_MENU_MODEL(part));
    g_object_unref(part);
  }
  return menu;
}

}  // namespace

// The name also appears in kStyle's selector; if they differ, the bar loses its background.
constexpr const char* kColumnClass = "ormavel-menu-column";

// Without a menu the page comes back unwrapped. With one, the bar must stay the column's first
// child, since rebuild takes that child to be the bar.
GtkWidget* below_app_menu_bar(GtkApplication* app, GtkWidget* page) {
  GMenuModel* menu = gtk_application_get_menubar(app);
  if (!menu) return page;
  GtkWidget* column = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_add_css_class(column, kColumnClass);
  GtkWidget* bar = gtk_popover_menu_bar_new_from_model(menu);
  // The keyboard stays with the page: the bar never takes the focus (its open menus still do).
  gtk_widget_set_can_focus(bar, false);
  gtk_box_append(GTK_BOX(column), bar);
  gtk_widget_set_vexpand(page, true);
  gtk_box_append(GTK_BOX(column), page);
  return column;
}

void keep_f10_for_page(GtkWindow* window, GtkWidget* view) {
  GtkEventController* keys = gtk_event_controller_key_new();
  // Capture runs from the window down to the focused widget, so this handler sees F10 before
  // bindings that act later.
  gtk_event_controller_set_propagation_phase(keys, GTK_PHASE_CAPTURE);
  g_signal_connect(keys, "key-pressed",
                   G_CALLBACK(+[](GtkEventControllerKey* controller, guint keyval, guint, GdkModifierType, gpointer view) -> gboolean {
                     // With the focus elsewhere, such as in an open menu, F10 keeps its usual GTK
                     // meaning.
                     if (keyval != GDK_KEY_F10 || !gtk_widget_has_focus(GTK_WIDGET(view))) return FALSE;
                     gtk_event_controller_key_forward(controller, GTK_WIDGET(view));
                     return TRUE;
                   }),
                   view);
  gtk_widget_add_controller(GTK_WIDGET(window), keys);
}

// The action keeps a bare pointer to this object, so the object must live as long as the action
// can fire. The style is added to the default display, which must already be open.
DesktopAppMenu::DesktopAppMenu(GtkApplication* app, std::string version, std::function<void(std::string_view)> chosen)
    : app_(app), version_(std::move(version)), chosen_(std::move(chosen)) {
  GSimpleAction* action = g_simple_action_new(kItemAction, G_VARIANT_TYPE_STRING);
  g_signal_connect(action, "activate", G_CALLBACK(on_item), this);
  g_action_map_add_action(G_ACTION_MAP(app_), G_ACTION(action));
  g_object_unref(action);
  // GTK expects a null-terminated string; data() gives one because kQuitAccel views a whole
  // literal.
  const char* quit_keys[] = {kQuitAccel.data(), nullptr};
  gtk_application_set_accels_for_action(app_, "app.menu::quit", quit_keys);
  GtkCssProvider* style = gtk_css_provider_new();
  gtk_css_provider_load_from_data(style, kStyle, -1);
  gtk_style_context_add_provider_for_display(gdk_display_get_default(), GTK_STYLE_PROVIDER(style),
                                             GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  g_object_unref(style);
  // Every workspace window places the bar itself (below_app_menu_bar), the toast window none.
  rebuild(build_app_menu(default_accelerators(), "ja"));
}

void DesktopAppMenu::rebuild(const AppMenu& menu) {
  // Every window asks again at each change of its keys; most change nothing here.
  if (menu == shown_) return;
  shown_ = menu;
  // A new model for every bar: GTK's menu bar does not follow items removed under it safely.
  GMenu* bar = g_menu_new();
  for (const AppSubmenu& submenu : menu) {
    GMenu* items = make_sections(submenu.sections);
    g_menu_append_submenu(bar, submenu.title.c_str(), G_MENU_MODEL(items));
    g_object_unref(items);
  }
  gtk_application_set_menubar(app_, G_MENU_MODEL(bar));
  // The list belongs to the application and is not freed. Windows without the marked column are
  // skipped; those made later read the new menu from the application.
  for (GList* w = gtk_application_get_windows(app_); w; w = w->next) {
    GtkWidget* column = gtk_window_get_child(GTK_WINDOW(w->data));
    if (column && gtk_widget_has_css_class(column, kColumnClass))
      gtk_popover_menu_bar_set_menu_model(GTK_POPOVER_MENU_BAR(gtk_widget_get_first_child(column)), G_MENU_MODEL(bar));
  }
  g_object_unref(bar);
}

void DesktopAppMenu::on_item(GSimpleAction*, GVariant* id, gpointer data) {
  auto* self = static_cast<DesktopAppMenu*>(data);
  // The view points into the variant, so it holds only during this call.
  const std::string_view item = g_variant_get_string(id, nullptr);
  if (item != kAboutItem) return self->chosen_(item);
  gtk_show_about_dialog(gtk_application_get_active_window(self->app_), "program-name", "Ormavel", "version",
                        self->version_.c_str(), "logo-icon-name", "com.ormavel.mac", nullptr);
}

}  // namespace ormavel::host
