#pragma once
// The system prompts of the five AI commands. They name the machine's system and the user's
// shell, so the model proposes commands that exist here.
#include <filesystem>
#include <string>
#include <vector>

namespace ormavel::ai::prompts {

/// The system's name as the user knows it and the login shell's name.
struct System {
  std::string name;
  std::string shell;
};

struct Prompts {
  std::string generate;
  std::string explain;
  std::string ask;
  std::string wallpaper;
  std::string plan;
};

/// PRETTY_NAME of the first os-release file that opens ("Linux" without one) and the last part
/// of the shell's path ("bash" without one).
[[nodiscard]] System read_system(const std::vector<std::filesystem::path>& os_release_files, const char* shell);
[[nodiscard]] Prompts make_prompts(const System& system);
/// The prompts for this machine and $SHELL, made on first use.
[[nodiscard]] const Prompts& local_prompts();

}  // namespace ormavel::ai::prompts
