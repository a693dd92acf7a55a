#!/usr/bin/env bash
# The application menu, the keys that stay with the page, and the Control double-click, on the
# real program under Xvfb in a private D-Bus session with its own HOME, worked with xdotool while
# menu_gestures_check.js follows in the page. Saves test-results/desktop-menu.png (the Shell menu
# open, with the page's keys).
# Usage: menu_gestures.sh /path/to/ormavel
source "$(dirname "$0")/../support/private_session.sh" "$@"
start_checked_app menu_gestures_check

# Clicks the menu bar title at X, waits for its menu to show and sets menu_x, menu_y and
# menu_bottom (where the menu's window is on the screen).
open_menu() {
  local before
  before=$(shown_windows)
  xdotool mousemove "$1" 17 click 1
  wait_for_new_window 120 "$before" || fail "the menu at x=$1 did not open"
  sleep 1.5  # mapped before it is drawn
  eval "$(xwininfo -id "$new_window" | awk '/Absolute upper-left X/ {print "menu_x=" $4} /Absolute upper-left Y/ {print "menu_y=" $4} /Height/ {print "menu_h=" $2}')"
  menu_bottom=$((menu_y + menu_h))
}

mark m1
main=$(shown_windows | head -1)
xdotool windowfocus --sync "$main" key F10 alt+x
mark m2
[ "$(shown_windows | wc -l)" -eq 1 ] || fail "F10 or Alt+X opened a menu"
echo "ok: F10 and Alt+X reach the pane's program; no menu opens"

open_menu 141  # Shell
import -window root "$root/test-results/desktop-menu.png"
xdotool mousemove $((menu_x + 50)) $((menu_y + 96)) click 1  # New Tab, the fourth row
mark m3
echo "ok: the menu's New Tab adds a tab"

open_menu 40  # Ormavel
xdotool mousemove $((menu_x + 50)) $((menu_bottom - 25)) click 1  # Quit Ormavel, the last row
mark m4
xdotool key ctrl+shift+q
mark m5
echo "ok: Quit from the menu and Ctrl+Shift+Q ask while a program runs"

# The Control double-click on the main window's left pane, while the new window has the focus.
two_windows() { [ "$(shown_windows | wc -l)" -ge 2 ]; }
wait_until 120 two_windows || fail "no second window"
second=$(shown_windows | grep -v "$main" | head -1)
[ -n "$second" ] || fail "no second window"
xdotool windowmove "$second" 600 100
[ "$(xdotool getwindowfocus)" != "$(printf %d "$main")" ] || fail "the main window still has the focus"
xdotool mousemove 120 400 keydown ctrl click --repeat 2 --delay 150 1 keyup ctrl

status=0
wait "$app" || status=$?
result=$(grep -a '^\[ormavel\] selftest' "$tmp/app.log" | tail -1)
# The page's language follows the system's: English or Japanese here.
case "$result" in
  '[ormavel] selftest: [true,2,"Quit Ormavel?","Quit Ormavel?",true]' | \
    '[ormavel] selftest: [true,2,"Ormavel を終了しますか？","Ormavel を終了しますか？",true]') answered=1 ;;
  *) answered=0 ;;
esac
[ "$status" -eq 0 ] && [ "$answered" -eq 1 ] || fail "ended with status $status: ${result:-no result}; $(tail -5 "$tmp/app.err")"
echo "ok: a Control double-click expands the pane under it in the window clicked"
echo "menu and gestures: all passed"
