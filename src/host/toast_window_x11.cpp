/*
 * Places the toast window on an X11 display, going past GTK to raw Xlib for what GTK 4 has no call
 * for: position, window type and stacking. The work area comes from GDK in logical points, and the
 * frame computed from it returns here to be shown. Showing follows a fixed order: realize, set the
 * properties, map, then set the input hint again and move.
 */
#include "host/toast_window_x11.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <gdk/x11/gdkx.h>

#include <cmath>

namespace ormavel::host {
namespace {

GdkDisplay* x11_display() {
  GdkDisplay* display = gdk_display_get_default();
  return display && GDK_IS_X11_DISPLAY(display) ? display : nullptr;
}

/// The window manager reads these when the window maps; GDK sets the input hint on every map.
void mark_as_notification(GtkWindow* toast) {
  // The toast must be realized by now, since a GTK window has no surface and so no X window id
  // before that.
  GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(toast));
  Display* x = gdk_x11_display_get_xdisplay(gdk_surface_get_display(surface));
  const Window xid = gdk_x11_surface_get_xid(surface);
  Atom type = XInternAtom(x, "_NET_WM_WINDOW_TYPE_NOTIFICATION", False);
  XChangeProperty(x, xid, XInternAtom(x, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&type), 1);
  Atom states[] = {XInternAtom(x, "_NET_WM_STATE_ABOVE", False), XInternAtom(x, "_NET_WM_STATE_STICKY", False),
                   XInternAtom(x, "_NET_WM_STATE_SKIP_TASKBAR", False), XInternAtom(x, "_NET_WM_STATE_SKIP_PAGER", False)};
  XChangeProperty(x, xid, XInternAtom(x, "_NET_WM_STATE", False), XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(states), 4);
  // Xlib takes format 32 data as an array of longs, even where a long has 64 bits, so this must
  // not become a 32-bit type. The value 0xFFFFFFFF means every desktop.
  unsigned long all_desktops = 0xFFFFFFFF;
  XChangeProperty(x, xid, XInternAtom(x, "_NET_WM_DESKTOP", False), XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&all_desktops), 1);
  XWMHints hints{};
  hints.flags = InputHint;
  hints.input = False;
  XSetWMHints(x, xid, &hints);
}

}  // namespace

std::optional<std::string> toast_display_unsupported() {
  if (x11_display()) return std::nullopt;
  return std::string("this display is not X11; a window cannot be placed on it");
}

std::optional<ScreenRect> toast_work_area(GtkWindow* source) {
  GdkDisplay* display = x11_display();
  if (!display) return std::nullopt;
  GdkMonitor* monitor = nullptr;
  // A null or unrealized source has no surface to look up, so it falls through to the primary
  // monitor.
  if (source && gtk_widget_get_realized(GTK_WIDGET(source)))
    monitor = gdk_display_get_monitor_at_surface(display, gtk_native_get_surface(GTK_NATIVE(source)));
  if (!monitor) monitor = gdk_x11_display_get_primary_monitor(display);
  if (!monitor) return std::nullopt;
  GdkRectangle area;
  gdk_x11_monitor_get_workarea(monitor, &area);  // already logical
  return ScreenRect{static_cast<double>(area.x), static_cast<double>(area.y), static_cast<double>(area.width),
                    static_cast<double>(area.height)};
}

void show_toast_window(GtkWindow* toast, const ScreenRect& frame) {
  // Whole points are fixed first, so that GTK's default size and the X size below agree: a height
  // of 875.5 becomes 876, and 1752 pixels at scale 2.
  const int width = static_cast<int>(std::lround(frame.width));
  const int height = static_cast<int>(std::lround(frame.height));
  gtk_window_set_default_size(toast, width, height);
  // Creates the X window without mapping it, which lets the properties be in place when the window
  // manager first sees it.
  gtk_widget_realize(GTK_WIDGET(toast));
  mark_as_notification(toast);
  gtk_widget_set_visible(GTK_WIDGET(toast), true);
  GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(toast));
  Display* x = gdk_x11_display_get_xdisplay(gdk_surface_get_display(surface));
  const int scale = gdk_surface_get_scale_factor(surface);
  // Mapping made GDK set its own input hint, so the one from before the map has to be written
  // again.
  XWMHints hints{};
  hints.flags = InputHint;
  hints.input = False;
  XSetWMHints(x, gdk_x11_surface_get_xid(surface), &hints);
  // X counts in physical pixels: x = 3628 points at scale 2 is pixel 7256.
  XMoveResizeWindow(x, gdk_x11_surface_get_xid(surface), static_cast<int>(std::lround(frame.x * scale)),
                    static_cast<int>(std::lround(frame.y * scale)), width * scale, height * scale);
  // Xlib buffers requests; this sends them now instead of with some later call.
  XFlush(x);
}

}  // namespace ormavel::host
