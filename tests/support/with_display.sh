#!/usr/bin/env bash
# with_display.sh CMD...: runs CMD with DISPLAY set to an Xvfb of its own (1280x800, 24 bits).
# Xvfb takes a free display number itself (-displayfd), so any number of these run side by side;
# xvfb-run -a guesses a number, and two started at once may pick the same one. Exits with CMD's status.
set -euo pipefail

source "$(dirname "$0")/private_server.sh" display

# Xvfb writes the number to the pipe once it accepts clients; end of file means it gave up.
mkfifo "$work/number"
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/number" 2>"$work/server.log" &
server=$!
if ! read -r number <"$work/number"; then
  echo "with_display.sh: Xvfb did not start:" >&2
  cat "$work/server.log" >&2
  exit 1
fi
status=0
DISPLAY=":$number" "$@" || status=$?
exit "$status"
