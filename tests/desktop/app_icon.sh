#!/usr/bin/env bash
# The app icon and the window buttons of the real program under Xvfb, with its own HOME: the
# window's class and icon (read with xprop), the icon log's lines for the start and for phoenix
# choices and back, nothing logged and no folder made once the log's folder is gone, and the title
# bar's room for the buttons at the right. Saves test-results/desktop-window-buttons.png when
# ImageMagick's import is installed.
# The folder exists from the start, so every showing is logged. The main loop runs a showing that
# is due before it answers a call that comes after: once a choice's last showing (1.9 s after it)
# is in the log, nothing that came before is still to come when the page makes its next choice,
# so the log from the first choice on is counted exactly.
# Usage: app_icon.sh /path/to/ormavel
source "$(dirname "$0")/../support/private_session.sh" "$@"
home=$tmp/home
log=$home/state/ormavel/Ormavel-icon.log

mkdir -p "$home/state/ormavel"
cat "$here/prelude.js" "$here/app_icon_check.js" >"$tmp/check.js"
ORMAVEL_SELFTEST_SCRIPT=$tmp/check.js "$bin" >"$tmp/app.log" 2>"$tmp/app.err" &
app=$!
trap 'kill "$app" 2>/dev/null || true' EXIT
running() {
  kill -0 "$app" 2>/dev/null ||
    fail "the program ended early: $(grep -a '^\[ormavel\] selftest' "$tmp/app.log") $(tail -5 "$tmp/app.err")"
}

has_window() { running && [ -n "$(main_window)" ]; }
wait_until 120 has_window || fail "no main window: $(tail -5 "$tmp/app.err")"
window=$(main_window)
# The hash of the window's icon property; fails when the window is gone.
icon() {
  local property
  property=$(xprop -id "$window" _NET_WM_ICON) || { running; fail "the main window $window is gone"; }
  sha256sum <<<"$property" | cut -c1-16
}
has_icon() { running && xprop -id "$window" _NET_WM_ICON | grep -q 'Icon (48 x 48)'; }
icon_is() { running && [ "$(icon)" = "$1" ]; }
icon_is_not() { running && [ "$(icon)" != "$1" ]; }

showings() { grep -c ' 適用 ' "$1" || true; }
# The log from its Nth choice line on (every showing before the first choice is of the start).
from_choice() { awk -v n="$1" '/ 選び直し: / { seen++ } seen >= n' "$log"; }
showings_after() { running && [ -f "$log" ] && [ "$(showings <(from_choice "$1"))" -ge "$2" ]; }
# Waits until the Nth choice has its three showings, then checks that the log from the first
# choice on holds exactly LINES lines.
logged() {
  wait_until 120 showings_after "$1" "$2" || fail "expected $2 showings after choice $1: $(cat "$log" 2>&1)"
  [ "$(from_choice 1 | wc -l)" -eq "$3" ] || fail "expected $3 lines from the first choice: $(cat "$log")"
}
# Line N of the log from the first choice on, without its time.
line() { from_choice 1 | sed -n "$1p" | sed -E 's/^[0-9]+ //'; }
shown_default='適用 既定 / 反映後の大きさ 512 × 512'
shown_phoenix='適用 火の鳥 / 反映後の大きさ 512 × 512'
# Waits until SECONDS have passed since the time taken (date +%s%N) as the program's own schedule
# asks: a showing it has made due by then runs before the page's next call is answered, since
# the main loop runs what is due before anything queued after it.
past_due() { [ $(($(date +%s%N) - $1)) -ge $(($2 * 1000000)) ]; }
wait_past() { wait_until 60 past_due "$1" "$2"; }

xprop -id "$window" WM_CLASS | grep -qx 'WM_CLASS(STRING) = "ormavel", "ormavel"' ||
  fail "window class: $(xprop -id "$window" WM_CLASS)"
wait_until 120 has_icon || fail "no 48-pixel icon on the window: $(xprop -id "$window" _NET_WM_ICON | head -c 300)"
# Start-up shows the icon at once and after 1.2 s (a window gaining the focus shows it too). Two
# showings in the log: the first start-up one is among them, so 1.2 s on the second is due too.
started() { running && [ -f "$log" ] && [ "$(showings "$log")" -ge 2 ]; }
wait_until 120 started || fail "no showings at start-up: $(cat "$log" 2>&1)"
wait_past "$(date +%s%N)" 1300
default_icon=$(icon)
echo "ok: the window's class is ormavel and it has the default icon"

# One choice line, then three lines for its showings (at once, after 0.4 s and after 1.9 s).
mkdir "$home/go-phoenix"
logged 1 3 4
[ "$(line 1)" = '選び直し: phoenix' ] || fail "choice: $(cat "$log")"
for n in 2 3 4; do [ "$(line $n)" = "$shown_phoenix" ] || fail "showing $n: $(cat "$log")"; done
# The window's property is sent once the main loop's turn ends, after the log line.
wait_until 120 icon_is_not "$default_icon" || fail "choosing phoenix left the window's icon as it was"
phoenix_icon=$(icon)
echo "ok: choosing phoenix changes the window's icon; one choice line and three showing lines"

mkdir "$home/go-again"
logged 2 3 8
[ "$(line 5)" = '選び直し: phoenix' ] && [ "$(line 8)" = "$shown_phoenix" ] || fail "the choice again: $(cat "$log")"
[ "$(icon)" = "$phoenix_icon" ] || fail "the icon changed on choosing phoenix again"
echo "ok: choosing phoenix again logs the same and leaves the icon as it was"

# "phoenix" then "default" at once: every later showing, also the ones the first choice
# started, shows the default icon.
mkdir "$home/go-quick"
logged 3 6 16
[ "$(line 9)" = '選び直し: phoenix' ] && [ "$(from_choice 1 | grep -c '選び直し: default')" -eq 1 ] || fail "choices: $(cat "$log")"
after_default=$(sed -n '/選び直し: default/,$p' "$log" | grep ' 適用 ')
[ "$(wc -l <<<"$after_default")" -ge 3 ] || fail "showings after the default choice: $(cat "$log")"
! grep -q '火の鳥' <<<"$after_default" || fail "a showing after the default choice was phoenix: $(cat "$log")"
wait_until 120 icon_is "$default_icon" || fail "the window's icon is not the default one at the end"
echo "ok: phoenix then default at once ends with the default icon"

# Without the log's folder nothing is logged and the folder is not made. The choice is logged
# before its first showing, so the changed icon shows that it was tried.
mv "$home/state/ormavel" "$tmp/kept-log"
mkdir "$home/go-unlogged"
wait_until 120 icon_is "$phoenix_icon" || fail "choosing phoenix without the log's folder left the icon"
[ ! -e "$home/state/ormavel" ] || fail "the icon log's folder was made on a choice"
# Its later showings are due 1.9 s after the choice; a choice made after that shows the icon
# only once they have run.
wait_past "$(date +%s%N)" 2000
mkdir "$home/go-default"
wait_until 120 icon_is "$default_icon" || fail "choosing the default without the log's folder left the icon"
[ ! -e "$home/state/ormavel" ] || fail "the icon log's folder was made by a showing"
log=$tmp/kept-log/Ormavel-icon.log
start_lines=$(sed -n '/ 選び直し: /q; p' "$log")
[ "$(from_choice 1 | wc -l)" -eq 16 ] && ! grep -qvE '^[0-9]+ ' "$log" &&
  [ "$(wc -l <<<"$start_lines")" -ge 2 ] && ! grep -qv " $shown_default\$" <<<"$start_lines" ||
  fail "the log, each line after its time, the start's showings of the default icon: $(cat "$log")"
echo "ok: without the log's folder nothing is logged and the folder is not made"
! grep -q Wayland "$tmp/app.err" || fail "the Wayland note on X11: $(grep Wayland "$tmp/app.err")"

# A picture of the window with its buttons, where ImageMagick is at hand.
! command -v import >/dev/null || import -window "$window" "$root/test-results/desktop-window-buttons.png"
mkdir "$home/done"
status=0
wait "$app" || status=$?
result=$(grep -a '^\[ormavel\] selftest' "$tmp/app.log" | tail -1)
[ "$status" -eq 0 ] && [ "$result" = '[ormavel] selftest: []' ] ||
  fail "the page's checks (status $status): ${result:-no result}; $(tail -5 "$tmp/app.err")"
echo "ok: the title bar leaves room for the window buttons at the right"
echo "app icon: all passed"
