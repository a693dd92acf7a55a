#!/usr/bin/env bash
# with_keyring.sh CMD...: runs CMD on a private session bus with its own gnome-keyring-daemon,
# unlocked with a test password, and private data and runtime folders, so that tests use a real
# Secret Service and never touch the user's keyring. Exits with CMD's status.
set -euo pipefail

if [ "${1:-}" != "--on-private-bus" ]; then
  work=$(mktemp -d "${TMPDIR:-/tmp}/ormavel-keyring-XXXXXX")
  trap 'rm -rf "$work"' EXIT
  mkdir -p "$work/data" "$work/runtime"
  chmod 700 "$work/runtime"
  status=0
  XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work/runtime" \
    dbus-run-session -- "$0" --on-private-bus "$@" || status=$?
  exit "$status"
fi
shift

source "$(dirname "$0")/private_server.sh" keyring
# The password goes in on standard input; the daemon stays in the foreground so it can be ended.
printf '%s' 'ormavel-test-keyring' | gnome-keyring-daemon --foreground --unlock --components=secrets >"$work/server.log" 2>&1 &
server=$!

# The service must be ours before CMD runs: D-Bus activation would otherwise start a locked one.
owns_secrets() {
  dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q 'boolean true'
}
run_when_ready owns_secrets "$@"
