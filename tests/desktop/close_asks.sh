#!/usr/bin/env bash
# The desktop window's own close key (Ctrl+Shift+W) on a pane whose bash runs a program asks
# first, naming it, on the real program under Xvfb in a private D-Bus session with its own HOME;
# close_asks_check.js answers Cancel in the page.
# Usage: close_asks.sh /path/to/ormavel
set -euo pipefail
bin=$(realpath "${1:?usage: close_asks.sh /path/to/ormavel}")
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
source "$root/tests/sanitizers/options.sh"
source "$root/tests/support/scratch.sh"
source "$root/tests/support/wait.sh"

if [ -z "${ORMAVEL_CLOSE_TMP:-}" ]; then
  tmp=$(mktemp -d)
  trap 'remove_scratch "$tmp"' EXIT
  mkdir -p "$tmp/home"
  mkdir -m 700 "$tmp/run"
  ORMAVEL_CLOSE_TMP=$tmp HOME=$tmp/home XDG_DATA_HOME=$tmp/home/data XDG_CONFIG_HOME=$tmp/home/config \
    XDG_CACHE_HOME=$tmp/home/cache XDG_STATE_HOME=$tmp/home/state XDG_RUNTIME_DIR=$tmp/run NO_AT_BRIDGE=1 GTK_A11Y=none \
    timeout -k 10 900 "$root/tests/support/with_display.sh" dbus-run-session -- bash "$0" "$bin"
  exit
fi

tmp=$ORMAVEL_CLOSE_TMP
fail() { echo "FAIL: $*" >&2; exit 1; }
cat "$here/prelude.js" "$here/close_asks_check.js" >"$tmp/check.js"
cd "$HOME"
ORMAVEL_SELFTEST_SCRIPT=$tmp/check.js SHELL=/bin/bash "$bin" >"$tmp/app.log" 2>"$tmp/app.err" &
app=$!
trap 'kill "$app" 2>/dev/null || true' EXIT

# The pane's program runs: its shell left the mark, then started it.
running() { pgrep -u "$(id -u)" -fx 'sleep 1005' >/dev/null; }
started() {
  kill -0 "$app" 2>/dev/null || fail "ended before its command ran: $(grep -a selftest "$tmp/app.log") $(tail -5 "$tmp/app.err")"
  [ -e m1 ] && running
}
wait_until 300 started || fail "the pane's program did not start: $(tail -5 "$tmp/app.err")"

main_window() { main=$(xwininfo -root -children | grep -m1 '("ormavel" "ormavel")' | awk '{print $1}'); [ -n "$main" ]; }
wait_until 300 main_window || fail "no main window"
xdotool windowfocus --sync "$main" key ctrl+shift+w

status=0
wait "$app" || status=$?
result=$(grep -a '^\[ormavel\] selftest' "$tmp/app.log" | tail -1)
# The page's language follows the system's: English or Japanese here.
case "$result" in
  '[ormavel] selftest: ["Close the pane?","“sleep” is still running in this pane. Closing it stops it.",1]' | \
    '[ormavel] selftest: ["ペインを閉じますか？","このペインでは「sleep」が動いています。閉じると、それは止まります。",1]') asked=1 ;;
  *) asked=0 ;;
esac
[ "$status" -eq 0 ] && [ "$asked" -eq 1 ] || fail "ended with status $status: ${result:-no result}; $(tail -5 "$tmp/app.err")"
echo "ok: Ctrl+Shift+W on a pane running sleep asks first, naming it; Cancel keeps the pane and the keyboard"
echo "close asks: all passed"
