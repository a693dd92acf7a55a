# Removes a test's scratch folder. The page's helper processes may still be writing their shader
# cache as they quit, so the removal is retried, and a leftover folder is reported, never a failure.
remove_scratch() {
  for _ in $(seq 20); do rm -rf "$1" 2>/dev/null && return 0; sleep 0.2; done
  echo "note: could not remove $1" >&2
}
