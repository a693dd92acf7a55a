#!/usr/bin/env bash
# A window whose page hangs still asks before the window manager closes it while its pane runs a
# program: the window's own question comes up instead, on the real program under Xvfb in a
# private D-Bus session with its own HOME. Escape keeps the window and its program; Close closes
# it and ends the program. Saves test-results/desktop-close-hung-page.png (the question).
# Usage: close_hung_page.sh /path/to/ormavel
source "$(dirname "$0")/../support/private_session.sh" "$@"
start_checked_app close_hung_page_check /bin/bash
mark m1
main=$(shown_windows | head -1)
wait_until 120 program_running sleep 1008 || fail "the pane's program did not start"
before=$(shown_windows)
xdotool windowfocus --sync "$main" type 'hang now'
wait_for_new_window 120 "$before" || fail "no second window"
xdotool windowmove "$new_window" 600 150

gone() { ! viewable "$main"; }
ended() { ! program_running sleep 1008; }
# Asks the main window to close and sets $question to the window that asks.
close_main() {
  local before
  before=$(shown_windows)
  python3 "$here/close_window.py" "$main"
  wait_for_new_window 120 "$before" || fail "closing the window of a hung page asked nothing (the window is $(gone && echo gone || echo there))"
  question=$new_window
}

close_main
# Drawn a while after it is mapped: light, over the dark terminal it covers.
drawn() { import -window "$question" "$tmp/question.png" && [ "$(identify -format '%[fx:mean > 0.6]' "$tmp/question.png")" = 1 ]; }
wait_until 120 drawn || fail "the window's question was not drawn"
cp "$tmp/question.png" "$root/test-results/desktop-close-hung-page.png"
xdotool windowfocus --sync "$question" key Escape
no_question() { ! viewable "$question"; }
wait_until 120 no_question || fail "Escape left the window's question"
viewable "$main" && program_running sleep 1008 || fail "Escape did not keep the window and its program"
echo "ok: the window of a hung page asks itself; Escape keeps the window and its program"

close_main
wait_until 120 drawn || fail "the window's second question was not drawn"
# Close is the right half of the row of buttons at the question's foot.
eval "$(xwininfo -id "$question" | awk '/Absolute upper-left X/ {print "x=" $4} /Absolute upper-left Y/ {print "y=" $4} /Width/ {print "w=" $2} /Height/ {print "h=" $2}')"
xdotool mousemove $((x + w * 3 / 4)) $((y + h - 15)) click 1
wait_until 120 gone || fail "Close did not close the window"
wait_until 120 ended || fail "the closed window's program still runs"
echo "ok: Close in the window's own question closes it and ends its program"
echo "close hung page: all passed"
