#!/usr/bin/env bash
# The app icon and the window buttons of the real program under Xvfb, with its own HOME: the
# window's class and icon (read with xprop), the phoenix choice and back, the icon log written
# only once its folder exists, and the title bar's room for the buttons at the right. Saves
# test-results/desktop-window-buttons.png when ImageMagick's import is installed.
# Usage: app_icon.sh /path/to/ormavel
set -euo pipefail
bin=$(realpath "${1:?usage: app_icon.sh /path/to/ormavel}")
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
source "$root/tests/sanitizers/options.sh"
source "$root/tests/support/scratch.sh"

if [ -z "${ORMAVEL_ICON_TMP:-}" ]; then
  tmp=$(mktemp -d)
  trap 'remove_scratch "$tmp"' EXIT
  mkdir -p "$root/test-results" "$tmp/home"
  mkdir -m 700 "$tmp/run"
  ORMAVEL_ICON_TMP=$tmp HOME=$tmp/home XDG_DATA_HOME=$tmp/home/data XDG_CONFIG_HOME=$tmp/home/config \
    XDG_CACHE_HOME=$tmp/home/cache XDG_STATE_HOME=$tmp/home/state XDG_RUNTIME_DIR=$tmp/run NO_AT_BRIDGE=1 GTK_A11Y=none \
    timeout -k 10 120 xvfb-run -a -s '-screen 0 1280x800x24' dbus-run-session -- bash "$0" "$bin"
  exit
fi

tmp=$ORMAVEL_ICON_TMP
home=$tmp/home
log=$home/state/ormavel/Ormavel-icon.log
fail() { echo "FAIL: $*" >&2; exit 1; }
wait_for() {  # wait_for SECONDS COMMAND...: polls until the command succeeds
  local tries=$(($1 * 10)); shift
  for _ in $(seq "$tries"); do "$@" && return 0; sleep 0.1; done
  return 1
}

cat "$here/prelude.js" "$here/app_icon_check.js" >"$tmp/check.js"
ORMAVEL_SELFTEST_SCRIPT=$tmp/check.js "$bin" >"$tmp/app.log" 2>"$tmp/app.err" &
app=$!
trap 'kill "$app" 2>/dev/null || true' EXIT

main_window() { xwininfo -root -children | grep -m1 '"ormavel")  980x640+' | awk '{print $1}'; }
has_window() { [ -n "$(main_window)" ]; }
wait_for 30 has_window || fail "no main window: $(tail -5 "$tmp/app.err")"
window=$(main_window)
icon() { xprop -id "$window" _NET_WM_ICON | sha256sum | cut -c1-16; }
has_icon() { xprop -id "$window" _NET_WM_ICON | grep -q 'Icon (48 x 48)'; }

xprop -id "$window" WM_CLASS | grep -qx 'WM_CLASS(STRING) = "ormavel", "ormavel"' ||
  fail "window class: $(xprop -id "$window" WM_CLASS)"
wait_for 10 has_icon || fail "no 48-pixel icon on the window: $(xprop -id "$window" _NET_WM_ICON | head -c 300)"
sleep 1.5  # start-up shows the icon again after 1.2 s
default_icon=$(icon)
echo "ok: the window's class is ormavel and it has the default icon"

# No log folder: the icon changes and nothing is logged (the folder is not made).
mkdir "$home/go-phoenix"
icon_changed() { [ "$(icon)" != "$default_icon" ]; }
wait_for 10 icon_changed || fail "choosing phoenix left the window's icon as it was"
phoenix_icon=$(icon)
sleep 2.2  # the choice is shown again after 0.4 s and 1.9 s
[ ! -e "$home/state/ormavel" ] || fail "the icon log's folder was made"
echo "ok: choosing phoenix changes the window's icon; without the log's folder nothing is logged"

# With the folder: one choice line, then three lines for its showings (at once, after 0.4 s and
# after 1.9 s), and no more.
mkdir -p "$home/state/ormavel"
# A showing the first choice started may still come before it.
from_choice() { sed -n '/選び直し: phoenix/,$p' "$log"; }
three_shown() { [ -f "$log" ] && [ "$(from_choice | grep -c ' 適用 ')" -ge 3 ]; }
wait_for 10 three_shown || fail "log: $(cat "$log" 2>&1)"
sleep 1.5
[ "$(grep -c '選び直し' "$log")" -eq 1 ] && grep -qE '^[0-9]+ 選び直し: phoenix$' "$log" || fail "choices: $(cat "$log")"
[ "$(from_choice | wc -l)" -eq 4 ] || fail "expected one choice and three showings: $(cat "$log")"
[ "$(from_choice | grep -cE '^[0-9]+ 適用 火の鳥 / 反映後の大きさ 512 × 512$')" -eq 3 ] || fail "showings: $(cat "$log")"
[ "$(icon)" = "$phoenix_icon" ] || fail "the icon changed on choosing phoenix again"
echo "ok: one choice line and three showing lines of the phoenix icon"

# "phoenix" then "default" at once: every later showing, also the ones the first choice
# started, shows the default icon.
lines=$(wc -l <"$log")
mkdir "$home/go-quick"
wait_for 10 grep -q '選び直し: default' "$log" || fail "no default choice logged: $(cat "$log")"
after_default() { sed -n '/選び直し: default/,$p' "$log" | grep ' 適用 '; }
three_after() { [ "$(after_default | wc -l)" -ge 3 ]; }
wait_for 10 three_after || fail "showings after the default choice: $(cat "$log")"
sleep 2.5  # past every showing the two choices started
! after_default | grep -q '火の鳥' || fail "a showing after the default choice was phoenix: $(tail -n +$((lines + 1)) "$log")"
[ "$(icon)" = "$default_icon" ] || fail "the window's icon is not the default one at the end"
echo "ok: phoenix then default at once ends with the default icon"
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
