# shellcheck shell=bash
# Sourced first by a desktop script (with the script's own arguments): the script runs again on
# an Xvfb of its own in a private D-Bus session, with its own HOME and scratch folder ($tmp).
# Gives the script $bin, $here, $root, fail, and start_checked_app for a page check that leaves
# mark files. A script may set session_seconds (default 900) before. Usage: source "$(dirname "$0")/../support/private_session.sh" "$@"
set -euo pipefail
bin=$(realpath "${1:?usage: $(basename "$0") /path/to/ormavel}")
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
source "$root/tests/sanitizers/options.sh"
source "$root/tests/support/scratch.sh"
source "$root/tests/support/wait.sh"
source "$root/tests/support/x11_windows.sh"

if [ -z "${ORMAVEL_PRIVATE_SESSION_TMP:-}" ]; then
  tmp=$(mktemp -d)
  trap 'remove_scratch "$tmp"' EXIT
  mkdir -p "$root/test-results" "$tmp/home"
  mkdir -m 700 "$tmp/run"
  status=0
  ORMAVEL_PRIVATE_SESSION_TMP=$tmp HOME=$tmp/home XDG_DATA_HOME=$tmp/home/data XDG_CONFIG_HOME=$tmp/home/config \
    XDG_CACHE_HOME=$tmp/home/cache XDG_STATE_HOME=$tmp/home/state XDG_RUNTIME_DIR=$tmp/run NO_AT_BRIDGE=1 GTK_A11Y=none \
    timeout -k 10 "${session_seconds:-900}" "$root/tests/support/with_display.sh" dbus-run-session -- bash "$0" "$bin" || status=$?
  exit "$status"
fi

tmp=$ORMAVEL_PRIVATE_SESSION_TMP
fail() { echo "FAIL: $*" >&2; exit 1; }

# Starts the program in the home folder with the page check NAME.js (the shared helpers in front)
# and SHELL (default /bin/sh) as the pane's shell; sets $app. Usage: start_checked_app NAME [SHELL].
# Then `mark FILE` waits for the page's shell to make FILE in the home folder, and fails with the
# page's answer if the program ends first.
start_checked_app() {
  cat "$here/prelude.js" "$here/$1.js" >"$tmp/check.js"
  cd "$HOME"
  ORMAVEL_SELFTEST_SCRIPT=$tmp/check.js SHELL=${2:-/bin/sh} "$bin" >"$tmp/app.log" 2>"$tmp/app.err" &
  app=$!
  trap 'kill "$app" 2>/dev/null || true' EXIT
}
marked() {
  kill -0 "$app" 2>/dev/null || fail "ended before $1: $(grep -a selftest "$tmp/app.log") $(tail -5 "$tmp/app.err")"
  [ -e "$HOME/$1" ]
}
mark() { wait_until 300 marked "$1" || fail "no $1: $(tail -5 "$tmp/app.err")"; }

# Whether a program of this user runs with exactly this command line.
program_running() { pgrep -u "$(id -u)" -fx "$*" >/dev/null; }

# Waits for the program to end and checks its page check's answer against EXPECTED.
expect_answer() {
  local status=0 result
  wait "$app" || status=$?
  result=$(grep -a '^\[ormavel\] selftest' "$tmp/app.log" | tail -1)
  [ "$status" -eq 0 ] && [ "$result" = "[ormavel] selftest: $1" ] ||
    fail "ended with status $status: ${result:-no result}; $(tail -5 "$tmp/app.err")"
}
