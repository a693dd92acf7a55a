# Sanitizer options for runs of the sanitized build, sourced by scripts/test and the desktop smoke
# test: stack traces, a stop at the first report, and the reports from other libraries listed in
# ubsan.supp left out. A value already in the environment is kept.
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1:suppressions=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/ubsan.supp}
