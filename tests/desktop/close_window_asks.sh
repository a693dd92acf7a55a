#!/usr/bin/env bash
# A second window closed as a window manager closes it (WM_DELETE_WINDOW) asks first while its
# pane runs a program, with bash and with zsh, on the real program under Xvfb in a private D-Bus
# session with its own HOME: an idle window closes at once; Escape keeps the window and its
# program; confirming closes it and ends the program. Windows are opened with the desktop's new
# window key; the question is seen on the window's pixels. Saves
# test-results/desktop-close-window-SHELL.png (the question).
# Usage: close_window_asks.sh /path/to/ormavel
source "$(dirname "$0")/../support/private_session.sh" "$@"

# The window's picture in FILE. The page's question shows in the middle of the window; the running
# marks that come up on the tab and the pane's edges after a while lie outside it.
# import waits for ever on a window that goes while it reads it.
picture() { timeout 60 import -window "$window" "$1"; }
middle() { echo "$1[400x140+$(($(identify -format %w "$1") / 2 - 200))+$(($(identify -format %h "$1") / 2 - 70))]"; }
# Pixels of the window's middle that differ now from its picture before the close.
changed_pixels() {
  picture "$tmp/now.png"
  compare -metric AE -fuzz 5% "$(middle "$tmp/before.png")" "$(middle "$tmp/now.png")" null: 2>&1 || true
}
asked() { viewable "$window" && [ "$(changed_pixels)" -gt 20000 ]; }
unasked() { [ "$(changed_pixels)" -lt 500 ]; }
gone() { ! viewable "$window"; }
asked_or_gone() { asked || gone; }
ended() { ! program_running sleep 1007; }
close_as_window_manager() { python3 "$here/close_window.py" "$1"; }

# Opens a window with the new window key and sets $window once its shell runs commands.
open_window() {
  local before
  before=$(shown_windows)
  xdotool windowfocus --sync "$main" key ctrl+shift+n
  wait_for_new_window 120 "$before" || fail "the new window key opened no window"
  window=$new_window
  rm -f "$HOME/ready"
  # Keys typed before the pane has its shell are lost: typed again until the shell answers.
  ready() { xdotool windowfocus --sync "$window" type $'touch ready\n'; wait_until 15 test -e "$HOME/ready"; }
  wait_until 300 ready || fail "the new window's shell did not answer"
}

for shell in /bin/bash /usr/bin/zsh; do
  name=$(basename "$shell")
  rm -f "$HOME/m1" "$HOME/m2"  # the marks of the run before
  start_checked_app close_window_asks_check "$shell"
  mark m1
  main=$(shown_windows | head -1)

  open_window
  close_as_window_manager "$window"
  wait_until 120 gone || fail "$name: an idle second window did not close"
  [ "$(shown_windows | wc -l)" -eq 1 ] || fail "$name: closing an idle window showed something"
  echo "ok ($name): an idle second window closes at once"

  open_window
  xdotool type $'clear; sleep 1007\n'
  wait_until 120 program_running sleep 1007 || fail "$name: the second window's program did not start"
  picture "$tmp/before.png"

  close_as_window_manager "$window"
  wait_until 120 asked_or_gone && ! gone || fail "$name: closing the busy window asked nothing (it is $(gone && echo gone || echo shown unchanged))"
  # Shown windows other than the two: a native question would be one.
  [ "$(shown_windows | wc -l)" -eq 2 ] || fail "$name: the page did not ask in the window"
  cp "$tmp/now.png" "$root/test-results/desktop-close-window-$name.png"
  xdotool key Escape
  wait_until 120 unasked || fail "$name: Escape left the question ($(changed_pixels) pixels changed)"
  viewable "$window" && program_running sleep 1007 || fail "$name: Escape did not keep the window and its program"
  echo "ok ($name): the window manager's close asks first; Escape keeps the window and its program"

  close_as_window_manager "$window"
  wait_until 120 asked || fail "$name: the second close asked nothing"
  xdotool key Return
  wait_until 120 gone || fail "$name: confirming did not close the window"
  wait_until 120 ended || fail "$name: the closed window's program still runs"
  echo "ok ($name): confirming closes the window and ends its program"

  xdotool windowfocus --sync "$main" type $'touch m2\n'
  expect_answer 1
done
echo "close window asks: all passed"
