#!/usr/bin/env bash
# The real program on a Wayland display (a headless weston), with its own HOME: it starts, its page
# answers, and the toast window is refused there with the reason, said once on standard error, as is
# the note that the dock shows the desktop entry's icon rather than the chosen one.
# Usage: wayland.sh /path/to/ormavel
set -euo pipefail
bin=$(realpath "${1:?usage: wayland.sh /path/to/ormavel}")
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
source "$root/tests/sanitizers/options.sh"
source "$root/tests/support/scratch.sh"
source "$root/tests/support/wait.sh"
fail() { echo "FAIL: $*" >&2; exit 1; }

tmp=$(mktemp -d)
weston=
cleanup() {
  if [ -n "$weston" ]; then kill "$weston" 2>/dev/null || true; wait "$weston" 2>/dev/null || true; fi
  remove_scratch "$tmp"
}
trap cleanup EXIT
mkdir -p "$tmp/home"
mkdir -m 700 "$tmp/run"
export HOME=$tmp/home XDG_DATA_HOME=$tmp/home/data XDG_CONFIG_HOME=$tmp/home/config XDG_CACHE_HOME=$tmp/home/cache \
  XDG_STATE_HOME=$tmp/home/state XDG_RUNTIME_DIR=$tmp/run NO_AT_BRIDGE=1 GTK_A11Y=none
unset DISPLAY

weston --backend=headless-backend.so --socket=wayland-ormavel --idle-time=0 >"$tmp/weston.log" 2>&1 &
weston=$!
wait_until 120 test -S "$tmp/run/wayland-ormavel" || fail "weston did not start: $(tail -5 "$tmp/weston.log")"

cat "$here/prelude.js" "$here/wayland_toast_check.js" >"$tmp/check.js"
status=0
WAYLAND_DISPLAY=wayland-ormavel GDK_BACKEND=wayland ORMAVEL_SELFTEST_SCRIPT=$tmp/check.js \
  timeout -k 10 900 dbus-run-session -- "$bin" >"$tmp/app.log" 2>"$tmp/app.err" || status=$?
result=$(grep -a '^\[ormavel\] selftest' "$tmp/app.log" | tail -1)
[ "$status" -eq 0 ] && [ "$result" = '[ormavel] selftest: []' ] ||
  fail "ended with status $status: ${result:-no result}; $(tail -5 "$tmp/app.err")"
said=$(grep -c '^通知の窓を作れませんでした: ' "$tmp/app.err" || true)
[ "$said" -eq 1 ] || fail "the refusal was said $said times on standard error"
said=$(grep -c "^\[ormavel\] app icon: on Wayland the dock shows the desktop entry's icon" "$tmp/app.err" || true)
[ "$said" -eq 1 ] || fail "the note on the app icon was said $said times on standard error"
echo "ok: on Wayland the program runs and refuses the toast window with its reason, said once; so is the note that the dock shows the desktop entry's icon"
