#pragma once

namespace ormavel::app {

/// Builds and runs the application; returns its exit status when the run ends.
int run(int argc, char** argv);

}  // namespace ormavel::app
