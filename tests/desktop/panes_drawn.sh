#!/usr/bin/env bash
# Every shown pane of the desktop window draws its screen, read from the display's pixels: three
# panes full of text, after a tab switch (Ctrl+Shift+T, then Alt+1), after zoom and un-zoom
# (Ctrl+Alt+Shift+Return twice) and after a click moves the keyboard to another pane; keys and
# clicks come from xdotool while panes_drawn_check.js follows in the page. Saves
# test-results/desktop-panes-{printed,tab,zoom,click}.png.
# Usage: panes_drawn.sh /path/to/ormavel
source "$(dirname "$0")/private_session.sh" "$@"
start_checked_app panes_drawn_check

for name in p1 p2 p3 boxes.mark; do mark "$name"; done
main=$(main_window)
[ -n "$main" ] || fail "no main window of 980x640: $(xwininfo -root -children)"
# The page wrote its view's size, then each pane's terminal as x y width height within the view.
# The view fills the window below its menu bar, inside the window's even frame.
read -r view_w view_h <"$HOME/boxes"
eval "$(xwininfo -id "$main" | awk '/Absolute upper-left X/ {print "win_x=" $4} /Absolute upper-left Y/ {print "win_y=" $4}
  /Width/ {print "win_w=" $2} /Height/ {print "win_h=" $2}')"
frame=$(((win_w - view_w) / 2))
left=$((win_x + frame))
top=$((win_y + win_h - frame - view_h))

shot=$tmp/shot.png
# The middle third of a pane's screen, where its text fills every row, holds more than one shade:
# a pane left undrawn is one flat colour there.
pane_drawn() {
  local x=$1 y=$2 w=$3 h=$4 spread
  spread=$(convert "$shot" -crop "${w}x$((h / 3))+$((left + x))+$((top + y + h / 3))" +repage -colorspace gray \
    -format '%[fx:standard_deviation]' info:)
  awk -v s="$spread" 'BEGIN { exit !(s > 0.02) }'
}
undrawn=""
all_drawn() {
  import -window root "$shot"
  undrawn=""
  local i=0 box
  while read -r box; do
    i=$((i + 1))
    # shellcheck disable=SC2086
    pane_drawn $box || undrawn="$undrawn $i"
  done < <(tail -n +2 "$HOME/boxes")
  [ -z "$undrawn" ]
}
# Usage: expect_drawn WHEN SHOT_NAME
expect_drawn() {
  local ok=0
  wait_until 120 all_drawn || ok=1
  cp "$shot" "$root/test-results/$2"
  [ "$ok" -eq 0 ] ||
    fail "after $1, pane(s)$undrawn show no text (test-results/$2; view at $left,$top: $(tr '\n' ';' <"$HOME/boxes"))"
  echo "ok: after $1, all three panes show their text"
}

expect_drawn "printing" desktop-panes-printed.png
xdotool windowfocus --sync "$main" key ctrl+shift+t
mark tab2
xdotool key alt+1
mark tab1
expect_drawn "a tab switch" desktop-panes-tab.png

xdotool key ctrl+alt+shift+Return
mark zoomed
xdotool key ctrl+alt+shift+Return
mark unzoomed
expect_drawn "zoom and un-zoom" desktop-panes-zoom.png

read -r x y w h < <(sed -n 2p "$HOME/boxes")
xdotool mousemove $((left + x + w / 2)) $((top + y + h / 2)) click 1
mark clicked
expect_drawn "a click on the left pane" desktop-panes-click.png

xdotool key ctrl+shift+t
expect_answer '"done"'
echo "panes drawn: all passed"
