/*
 * Raises the open-file limit before anything else runs, then returns the status of run.
 */
#include "app/run.h"
#include "base/open_file_limit.h"

int main(int argc, char** argv) {
  ormavel::base::raise_open_file_limit();
  return ormavel::app::run(argc, argv);
}
