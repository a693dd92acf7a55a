#include "app/run.h"

int main(int argc, char** argv) { return ormavel::app::run(argc, argv); }
