# shellcheck shell=bash
# Waiting in test scripts. Deadlines are wall time and generous: they end only a hung program, so a
# machine whose every core is busy still passes.

# wait_until SECONDS COMMAND...: runs COMMAND until it succeeds; fails once SECONDS have passed.
wait_until() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.1
  done
}
