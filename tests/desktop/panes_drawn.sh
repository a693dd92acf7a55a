#!/usr/bin/env bash
# Every shown pane of the desktop window draws its screen, read from the display's pixels: three
# panes full of text, after a tab switch (Ctrl+Shift+T, then Alt+1), after zoom and un-zoom
# (Ctrl+Alt+Shift+Return twice) and after a click moves the keyboard to another pane; keys and
# clicks come from xdotool while panes_drawn_check.js follows in the page. Saves
# test-results/desktop-panes-{printed,tab,zoom,click}.png; then, in the github-light theme chosen in
# the settings, that each pane's text is dark on light (test-results/desktop-github-light.png).
# Usage: panes_drawn.sh /path/to/ormavel
source "$(dirname "$0")/../support/private_session.sh" "$@"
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
# The middle third of a pane's box (x y width height in the view) as an ImageMagick crop.
middle_third() { echo "${3}x$(($4 / 3))+$((left + $1))+$((top + $2 + $4 / 3))"; }
# The middle third of a pane's screen, where its text fills every row, holds more than one shade:
# a pane left undrawn is one flat colour there.
pane_drawn() {
  local spread
  spread=$(convert "$shot" -crop "$(middle_third "$@")" +repage -colorspace gray -format '%[fx:standard_deviation]' info:)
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

# In the light theme, each pane's text is dark on a light background, and in the focused pane (the
# left one, not dimmed) at full strength: a good share of the text's pixels are dark, where glyphs
# drawn washed out leave mostly pale grey.
xdotool key ctrl+shift+comma
mark settings
xdotool type github-l
xdotool key Escape
mark light
# Usage: count_below X Y W H PERCENT: the pixels darker than PERCENT in the box's middle third.
count_below() {
  convert "$shot" -crop "$(middle_third "$1" "$2" "$3" "$4")" +repage -colorspace gray -threshold "$5%" -negate \
    -format '%[fx:round(mean * w * h)]' info:
}
dark_on_light() {
  local darkest mean
  read -r darkest mean < <(convert "$shot" -crop "$(middle_third "$@")" +repage -colorspace gray \
    -format '%[fx:minima] %[fx:mean]' info:)
  awk -v d="$darkest" -v m="$mean" 'BEGIN { exit !(d < 0.3 && m > 0.6) }'
}
full_strength() {
  local dark ink
  dark=$(count_below "$@" 35)
  ink=$(count_below "$@" 85)
  [ "$ink" -gt 0 ] && [ $((dark * 4)) -ge "$ink" ]
}
light_read() {
  import -window root "$shot"
  local box
  while read -r box; do
    # shellcheck disable=SC2086
    dark_on_light $box || return 1
  done < <(tail -n +2 "$HOME/boxes")
  # shellcheck disable=SC2046
  full_strength $(sed -n 2p "$HOME/boxes")
}
status=0
wait_until 120 light_read || status=1
cp "$shot" "$root/test-results/desktop-github-light.png"
[ "$status" -eq 0 ] || fail "in github-light a pane's text is pale or not dark on light (test-results/desktop-github-light.png)"
echo "ok: in github-light every pane's text is dark on a light background, at full strength in the focused pane"

xdotool key ctrl+shift+t
expect_answer '"done"'
echo "panes drawn: all passed"
