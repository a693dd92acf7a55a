#!/usr/bin/env bash
# The desktop window's own close key (Ctrl+Shift+W) on a pane whose bash runs a program asks
# first, naming it, on the real program under Xvfb in a private D-Bus session with its own HOME;
# close_asks_check.js answers Cancel in the page.
# Usage: close_asks.sh /path/to/ormavel
source "$(dirname "$0")/../support/private_session.sh" "$@"
start_checked_app close_asks_check /bin/bash

# The pane's program runs: its shell left the mark, then started it.
mark m1
wait_until 300 program_running sleep 1005 || fail "the pane's program did not start: $(tail -5 "$tmp/app.err")"

main=$(shown_windows | head -1)
[ -n "$main" ] || fail "no main window"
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
