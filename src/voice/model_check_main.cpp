// ormavel-model-check FILE: loads a speech model in a process of its own, because whisper.cpp
// ends its whole process on some malformed files. Exit 0: it loads; 1: whisper.cpp refused it;
// 2: no file named. Anything else (a signal above all) means it does not load either.
#include <cstdlib>

#include "voice/recognizer.h"

int main(int argc, char** argv) {
  if (argc != 2) std::_Exit(2);
  whisper_log_set([](ggml_log_level, const char*, void*) {}, nullptr);
  const bool loaded = ormavel::voice::audio::load_model(argv[1]).ok();
  // Straight out: a refused file leaves whisper.cpp's own allocations behind, which a leak check
  // at exit would turn into another exit code.
  std::_Exit(loaded ? 0 : 1);
}
