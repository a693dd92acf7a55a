/*
 * Runs the checker program on a model file and turns the way it ended into an answer: exit status
 * 0 means the file loaded, anything else becomes a message. The calling thread blocks until the
 * child has ended and been reaped.
 */
#include "voice/model_trial.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>

#include "host/app_paths.h"

extern char** environ;

namespace ormavel::voice::model {

std::optional<std::filesystem::path> checker_program() { return host::program_beside("ormavel-model-check"); }

std::optional<std::string> try_in_child(const std::optional<std::filesystem::path>& checker,
                                        const std::filesystem::path& file) {
  if (!checker) return std::string(kCheckerMissing);
  // argv needs writable char pointers, so both paths are copied into strings that outlive the
  // spawn.
  std::string program = checker->string();
  std::string model = file.string();
  char* argv[] = {program.data(), model.data(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // whisper.cpp talks on standard error; the child has nothing to say to the user.
  for (const int fd : {0, 1, 2}) posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
  pid_t child = 0;
  const int failed = posix_spawn(&child, program.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawn returns its error number instead of setting errno.
  if (failed != 0) return "ormavel-model-check did not start: " + std::string(std::strerror(failed));
  int status = 0;
  // A signal can interrupt the wait; without the retry the child would be reported lost while
  // still running.
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return "ormavel-model-check was lost: " + std::string(std::strerror(errno));
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return std::nullopt;
  // An abort in the child arrives here, as signal 6 on Linux.
  if (WIFSIGNALED(status)) return "whisper.cpp ended while reading the model file (signal " + std::to_string(WTERMSIG(status)) + ")";
  return std::string("whisper.cpp could not read the model file");
}

}  // namespace ormavel::voice::model
