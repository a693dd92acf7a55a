/*
 * Raises the soft descriptor limit and keeps the earlier value in process-wide variables, which a
 * forked child inherits and uses to put it back.
 */
#include "base/open_file_limit.h"

#include <sys/resource.h>

namespace ormavel::base {
namespace {

// Written once at start, before any thread or child exists.
rlim_t started_with = RLIM_INFINITY;
bool raised = false;

}  // namespace

void raise_open_file_limit() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == limit.rlim_max) return;
  const rlim_t original = limit.rlim_cur;
  limit.rlim_cur = limit.rlim_max;
  if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) return;
  started_with = original;
  raised = true;
}

void restore_open_file_limit() {
  rlimit limit{};
  if (!raised || ::getrlimit(RLIMIT_NOFILE, &limit) != 0) return;
  // Only the soft limit changes; the hard limit just read goes back as it was.
  limit.rlim_cur = started_with;
  ::setrlimit(RLIMIT_NOFILE, &limit);
}

}  // namespace ormavel::base
