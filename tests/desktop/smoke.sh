#!/usr/bin/env bash
# Smoke test of the desktop window: the real program under Xvfb in a private D-Bus session, with
# its own HOME. Checks the page bridge (calls, refusals, events, clipboard, navigation), a restart
# that keeps page storage, the workspace split into two panes with prompts, output past one credit window, window lifecycle and exit requests (with desktop_host_probe, built beside
# the program), the main window's size and the question before closing it with a busy shell,
# and the single-instance hand-over. Saves test-results/desktop-smoke.png and
# test-results/desktop-panes.png.
# Usage: smoke.sh /path/to/ormavel
session_seconds=1200
source "$(dirname "$0")/../support/private_session.sh" "$@"
probe=$(realpath -m "$(dirname "$bin")/../host/desktop_host_probe")

# The self-check script NAME.js with the shared helpers in front.
check_script() {
  cat "$here/prelude.js" "$here/$1.js" >"$tmp/$1.js"
  echo "$tmp/$1.js"
}

# Runs a program with a self-check script; prints its result line (without the prefix).
# Usage: selftest PROGRAM NAME EXPECTED_STATUS [VAR=VALUE...]
selftest() {
  local program=$1 script status=0 expected=$3 log=$tmp/$2.log
  script=$(check_script "$2")
  shift 3
  ORMAVEL_SELFTEST_SCRIPT=$script timeout -k 5 300 env "$@" "$program" >"$log" 2>"$log.err" || status=$?
  local line
  line=$(grep -a '^\[ormavel\] selftest' "$log" | tail -1)
  [ "$status" -eq "$expected" ] ||
    fail "$(basename "$script") ended with status $status: ${line:-no result}; $(tail -5 "$log.err")"
  echo "${line#\[ormavel\] selftest: }"
}

result=$(selftest "$bin" bridge_check 0 ORMAVEL_SELFTEST_SHOT="$root/test-results/desktop-smoke.png")
[ "$result" = "[]" ] || fail "bridge checks: $result"
[ -s "$root/test-results/desktop-smoke.png" ] || fail "no screenshot"
echo "ok: bridge round trip, refusals, events, clipboard, navigation refused"

result=$(selftest "$bin" panes_check 0 SHELL=/bin/sh ORMAVEL_SELFTEST_SHOT="$root/test-results/desktop-panes.png")
[ "$result" = "2" ] || fail "panes: $result"
echo "ok: the workspace splits into two panes, each with its shell's prompt"

result=$(selftest "$bin" output_check 0 SHELL=/bin/sh)
case "$result" in '"shown, '*) ;; *) fail "output: $result" ;; esac
echo "ok: output past one credit window reaches the pane ($result)"

command -v xclip >/dev/null || fail "xclip is missing (scripts/setup installs it)"
result=$(selftest "$bin" clipboard_check 0 SHELL=/bin/sh)
[ "$result" = "[]" ] || fail "clipboard: $result"
echo "ok: copy, paste, the primary selection and a middle click, through the display's clipboards"

result=$(selftest "$bin" restart_check 0)
[ "$result" = '"after restart: kept"' ] || fail "restart: $result"
echo "ok: restart with page storage kept"
state=$tmp/home/data/com.ormavel.mac/.window-state.json
grep -q '"main"' "$state" && grep -q '"width": 980' "$state" || fail "window state not kept: $(cat "$state" 2>&1)"
echo "ok: window size and state kept for the next run"

[ -x "$probe" ] || fail "build desktop_host_probe first (looked for $probe)"
result=$(selftest "$probe" windows_check 3)
[ -z "$result" ] || fail "windows: $result"
echo "ok: windows open and close, events to one label, exit requests held and let through"
result=$(selftest "$probe" last_window_check 0)
[ -z "$result" ] || fail "last window: $result"
echo "ok: closing the last window is an exit request: held, the window stays; let through, the program ends"

# Closing the last window while its shell runs a program asks first (the page's question), and
# Quit ends the program. The shell leaves a mark before its long command; then the window is
# asked to close as a window manager's close button asks.
ORMAVEL_SELFTEST_SCRIPT=$(check_script close_busy_check) SHELL=/bin/sh "$bin" >"$tmp/close.log" 2>"$tmp/close.err" &
app=$!
busy() {
  kill -0 "$app" 2>/dev/null || fail "ended before its command ran: $(cat "$tmp/close.log") $(tail -5 "$tmp/close.err")"
  [ -e "$tmp/home/busy.mark" ]
}
wait_until 300 busy || fail "the pane's command did not start: $(cat "$tmp/close.log")"
has_main_window() { [ -n "$(main_window)" ]; }
wait_until 120 has_main_window || fail "no main window of 980x640: $(xwininfo -root -children)"
python3 "$here/close_window.py" "$(main_window)"
timeout 300 tail --pid="$app" -f /dev/null || fail "still running 300 s after its window was closed"
status=0
wait "$app" || status=$?
[ "$status" -eq 0 ] || fail "ended with status $status: $(cat "$tmp/close.log") $(tail -5 "$tmp/close.err")"
! grep -aq '^\[ormavel\] selftest' "$tmp/close.log" || fail "$(grep -a '^\[ormavel\] selftest' "$tmp/close.log")"
result=$(selftest "$bin" asked_check 0)
case "$result" in '"Quit Ormavel? 1 '* | '"Ormavel を終了しますか？ 1 '*) ;; *) fail "closing the busy window asked: $result" ;; esac
echo "ok: the main window is 980x640; closing it while a program runs asks first, and Quit ends the program"

# The toast window, once the top-right corner is chosen in the settings: a hidden tab's shell
# prints a notice, whose card maps the window at the top right of the screen, 12 from the edges,
# as high as the card, without taking the focus; a click on the card brings that tab forward with
# the keyboard in its pane and, with no card left, unmaps the window. A desktop notice reaches
# dunst, the session's notification server.
dunst -config /dev/null >"$tmp/dunst.log" 2>&1 &
notices=$!
# The first shell of this run to start prints a notice once the next one starts: that one's tab,
# opened by the check once the first shell has made its mark, hides the first.
cp "$HOME/.zshrc" "$tmp/zshrc.saved" 2>/dev/null || true
cat >>"$HOME/.zshrc" <<EOF
if mkdir '$HOME/first-shell' 2>/dev/null; then
  { until [ -e '$tmp/second-shell' ]; do sleep 0.1; done; printf '\\e]777;notify;Build;done\\a'; } &!
else
  touch '$tmp/second-shell'
fi
EOF
SHELL=/bin/zsh ORMAVEL_SELFTEST_SCRIPT=$(check_script toast_check) "$bin" >"$tmp/toast.log" 2>"$tmp/toast.err" &
app=$!
toast_window() { xwininfo -root -tree | grep -m1 -E ' 360x[1-9][0-9]*\+908\+12 ' | awk '{print $1}'; }
has_toast() { [ -n "$(toast_window)" ]; }
wait_until 300 has_toast || fail "no toast window at the top right: $(xwininfo -root -tree | grep -i ormavel); $(tail -5 "$tmp/toast.err")"
toast=$(toast_window)
map_state() { xwininfo -id "$toast" | sed -n 's/.*Map State: //p'; }
toast_is() { [ "$(map_state)" = "$1" ]; }
wait_until 120 toast_is IsViewable || fail "the toast window is $(map_state)"
# The window with the keyboard, as a number, is neither the toast window nor one inside it.
toast_and_inside=$(xwininfo -id "$toast" -tree | grep -oE '^ +0x[0-9a-f]+' | cat <(echo "$toast") - | xargs printf '%d\n')
! grep -qx "$(xdotool getwindowfocus)" <<<"$toast_and_inside" || fail "showing the toast window moved the focus"
xprop -id "$toast" _NET_WM_WINDOW_TYPE | grep -q _NET_WM_WINDOW_TYPE_NOTIFICATION || fail "not a notification window"
sleep 1.5  # the card is painted a moment after the window maps
import -window root "$root/test-results/desktop-toast.png" 2>/dev/null || true
xdotool mousemove --window "$toast" 120 24 click 1
wait_until 120 toast_is IsUnMapped || fail "the toast window stayed $(map_state) without cards"
mkdir "$tmp/home/toast-gone"
status=0
wait "$app" || status=$?
result=$(grep -a '^\[ormavel\] selftest' "$tmp/toast.log" | tail -1)
[ "$status" -eq 0 ] && [ "$result" = '[ormavel] selftest: []' ] ||
  fail "toast check ended with status $status: ${result:-no result}; $(tail -5 "$tmp/toast.err")"
if [ -f "$tmp/zshrc.saved" ]; then mv "$tmp/zshrc.saved" "$HOME/.zshrc"; else rm -f "$HOME/.zshrc"; fi
dunstctl close-all  # a shown notice enters the history once closed
in_history() { dunstctl history | grep -q 'Ormavel smoke notice'; }
wait_until 120 in_history || fail "the notification server holds no notice: $(dunstctl history | head -c 400)"
kill "$notices"
echo "ok: a hidden tab's notice shows the toast window at the top right without focus; its card's click brings the pane back with the keyboard and hides the window; a desktop notice reaches the notification server"

# Single instance: a later launch hands its arguments to the running one and ends at once; the
# first instance answers its self-check with the folder it was handed.
name_owner_pid() {
  local owner
  owner=$(dbus-send --session --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.GetNameOwner \
    string:com.ormavel.mac 2>/dev/null | sed -n 's/.*string "\(.*\)"/\1/p') || return 0
  [ -n "$owner" ] || return 0
  dbus-send --session --print-reply --dest=org.freedesktop.DBus / \
    org.freedesktop.DBus.GetConnectionUnixProcessID "string:$owner" | sed -n 's/.*uint32 //p'
}
handed_over() { grep -aq '^\[ormavel\] selftest' "$tmp/first.log"; }

ORMAVEL_SELFTEST_SCRIPT=$(check_script second_instance_check) "$bin" >"$tmp/first.log" 2>"$tmp/first.err" &
first=$!
trap 'kill "$first" 2>/dev/null || true' EXIT
named() {
  kill -0 "$first" 2>/dev/null || fail "first instance ended: $(tail -5 "$tmp/first.err")"
  [ -n "$(name_owner_pid)" ]
}
wait_until 120 named || fail "first instance did not take the application name"
[ "$(name_owner_pid)" = "$first" ] || fail "another process took the application name"

# The first page may still be loading when the first later launch arrives: launch again until it
# has answered.
hand_over() {
  handed_over && return 0
  local status=0
  timeout -k 2 120 "$bin" --open-dir=/tmp/x >"$tmp/second.log" 2>&1 || status=$?
  # The first instance ends once it has answered, so only a launch nobody answered is a fault.
  [ "$status" -eq 0 ] || handed_over || fail "a later launch did not hand over (status $status): $(tail -5 "$tmp/second.log")"
  wait_until 2 handed_over && return 0
  [ "$(name_owner_pid)" = "$first" ] || handed_over || fail "the first instance no longer holds the application name"
  return 1
}
wait_until 300 hand_over || fail "the first instance never answered a later launch"
status=0
wait "$first" || status=$?
result=$(grep -a '^\[ormavel\] selftest' "$tmp/first.log" | tail -1)
[ "$status" -eq 0 ] && [ "$result" = '[ormavel] selftest: "/tmp/x"' ] ||
  fail "first instance (status $status) answered: ${result:-nothing}"
echo "ok: single-instance hand-over"
echo "desktop smoke: all passed"
