# shellcheck shell=bash
# Removes a test's scratch folder. The page's helper processes may still be writing their shader
# cache as they quit, so the removal is retried, and a leftover folder is reported, never a failure.
source "$(dirname "${BASH_SOURCE[0]}")/wait.sh"
remove_quietly() { rm -rf "$1" 2>/dev/null; }
remove_scratch() { wait_until 60 remove_quietly "$1" || echo "note: could not remove $1" >&2; }
