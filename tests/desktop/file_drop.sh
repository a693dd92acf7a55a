#!/usr/bin/env bash
# Files dragged from a GTK 4 window (drag_files.c, offering them as a file manager does) onto the
# desktop window's pane with xdotool's pointer: the pane rings while they hover, and bash gets both
# paths typed, quoted, and runs nothing until Enter; printf then gets each path whole. A picture
# dragged as image data is saved among the drops and its path typed.
# Usage: file_drop.sh /path/to/ormavel
source "$(dirname "$0")/../support/private_session.sh" "$@"

# shellcheck disable=SC2046 # the compiler flags are words of their own
cc -o "$tmp/drag_files" "$here/drag_files.c" $(pkg-config --cflags --libs gtk4)
dir=$HOME/dropped
mkdir -p "$dir"
first="$dir/it's a \"quoted\" name.txt"
second="$dir/costs \$HOME \$(touch ran) too"
touch "$first" "$second"
echo "PS1='\$ '" >"$HOME/.bashrc"

start_checked_app file_drop_check /bin/bash
mark ready
main=$(main_window)
[ -n "$main" ] || fail "no main window of 980x640: $(xwininfo -root -children)"
eval "$(xwininfo -id "$main" | awk '/Absolute upper-left X/ {print "win_x=" $4} /Absolute upper-left Y/ {print "win_y=" $4}
  /Width/ {print "win_w=" $2} /Height/ {print "win_h=" $2}')"

"$tmp/drag_files" "$first" "$second" >"$tmp/drag.log" 2>&1 &
source_app=$!
trap 'kill "$app" "$source_app" 2>/dev/null || true' EXIT
source_shown() { grep -q '^ready$' "$tmp/drag.log"; }
wait_until 120 source_shown || fail "the drag source did not show: $(cat "$tmp/drag.log")"
source_window=$(xdotool search --sync --name '^drag files$' | head -1)
# Beside the main window, so the drag crosses into it as from a file manager's window.
xdotool windowmove --sync "$source_window" $((win_x + win_w + 20)) "$win_y"
eval "$(xwininfo -id "$source_window" | awk '/Absolute upper-left X/ {print "src_x=" $4} /Absolute upper-left Y/ {print "src_y=" $4}')"

target_x=$((win_x + win_w / 2))
target_y=$((win_y + win_h / 2))
# Usage: drag_to_pane UNTIL: presses on the source window, moves past GTK's drag threshold and across
# to the middle of the pane in steps as a hand moves, nudges until UNTIL holds, then lets go.
drag_to_pane() {
  xdotool mousemove $((src_x + 100)) $((src_y + 60)) mousedown 1
  for step in 1 2 3 4 5 6 7 8; do
    xdotool mousemove $((src_x + 100 + (target_x - src_x - 100) * step / 8)) $((src_y + 60 + (target_y - src_y - 60) * step / 8))
  done
  # shellcheck disable=SC2086 # the condition and its argument
  wait_until 120 nudge $1 || fail "no drop ring while the drag hovers over the pane: $(tail -5 "$tmp/app.err")"
  xdotool mouseup 1
  wait_until 60 grep -q '^dropped$' "$tmp/drag.log" || fail "the drag did not end in a drop: $(cat "$tmp/drag.log")"
}
# Each move is a new position for the drop target; keep nudging until the page shows the ring.
step=1
nudge() {
  step=$((-step))
  xdotool mousemove_relative -- "$step" 0
  "$@"
}
# The page counts the times the ring has shown in its title.
rings() { [ "$(xdotool getwindowname "$main")" = "drop ring $1" ]; }
drag_to_pane "rings 1"
mark printed.mark
[ ! -e "$HOME/ran" ] || fail "a dropped name ran as a command"
printf '%s\0' "$first" "$second" >"$tmp/expected"
cmp -s "$tmp/expected" "$HOME/printed" || fail "printf got $(od -c "$HOME/printed" | head -5), not the two paths"
echo "ok: two files dragged from a GTK 4 window ring the pane and are typed quoted, unsubmitted; printf gets each whole"

kill "$source_app"
wait "$source_app" || true
convert -size 4x4 xc:red "$dir/red.png"
"$tmp/drag_files" --picture "$dir/red.png" >"$tmp/drag.log" 2>&1 &
source_app=$!
wait_until 120 source_shown || fail "the picture's drag source did not show: $(cat "$tmp/drag.log")"
source_window=$(xdotool search --sync --name '^drag files$' | head -1)
xdotool windowmove --sync "$source_window" "$src_x" "$src_y"
drag_to_pane "rings 2"

# The page answers once cp has run: the ring showed for each drag, the paths waited at the prompt,
# and a picture's path was typed.
expect_answer '[2,true,true]'
[ "$(identify -format '%m %wx%h' "$HOME/picture.png")" = "PNG 4x4" ] || fail "the saved picture is not the 4x4 PNG dragged"
echo "ok: a picture dragged as image data is saved among the drops and its path typed"
echo "file drop: all passed"
