# shellcheck shell=bash
# Finding the program's windows on an X display, for the desktop test scripts. A window may be
# listed before it is mapped, and may be gone by the next look: each call looks again.

viewable() { xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; }

# The program's shown windows whose listing matches the pattern (default: all), one id a line.
# Menus are windows of their own.
shown_windows() {
  xwininfo -root -children | grep -F '("ormavel" "ormavel")' | grep -E -- "${1:-.}" | awk '{print $1}' |
    while read -r id; do if viewable "$id"; then echo "$id"; fi; done
}

# The shown main window at the size it has when nothing was stored; nothing while it is not mapped.
main_window() { shown_windows ' 980x640\+' | head -1; }

# Waits for a shown window that is not among BEFORE (one id a line) and sets new_window to it.
# Usage: wait_for_new_window SECONDS "$BEFORE".
wait_for_new_window() {
  local before=$2
  another_window() { new_window=$(shown_windows | grep -vxF "$before" | head -1 || true); [ -n "$new_window" ]; }
  wait_until "$1" another_window
}
