# shellcheck shell=bash
# What the with_*.sh wrappers share, sourced with a short name: a scratch folder ($work) and one
# server in the background ($server, its log in $work/server.log), both gone when the wrapper ends,
# also when it is stopped.
source "$(dirname "${BASH_SOURCE[0]}")/wait.sh"

work=$(mktemp -d "${TMPDIR:-/tmp}/ormavel-$1-XXXXXX")
server=""
stop_server() {
  if [ -n "$server" ]; then kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap stop_server EXIT
trap 'exit 143' TERM INT HUP

# run_when_ready CHECK CMD...: waits until CHECK succeeds, then runs CMD and exits with its status.
# Exits 1, with the server's log, when the server ends first or never gets there.
run_when_ready() {
  local check=$1
  shift
  serving() {
    if ! kill -0 "$server" 2>/dev/null; then
      echo "$(basename "$0"): the server ended:" >&2
      cat "$work/server.log" >&2
      exit 1
    fi
    "$check"
  }
  if ! wait_until 120 serving; then
    echo "$(basename "$0"): the server did not answer:" >&2
    cat "$work/server.log" >&2
    exit 1
  fi
  local status=0
  "$@" || status=$?
  exit "$status"
}
