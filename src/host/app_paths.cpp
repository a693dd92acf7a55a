/*
 * Works out the per-user folders from the environment and the program's own folders from the path
 * of the running executable. The app_ functions create their folder on each call through ensure,
 * while data_home and config_home only compute a path. The program_ functions build on program_dir
 * and pass on its empty result.
 */
#include "host/app_paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "host/app_identity.h"

namespace ormavel::host {
namespace fs = std::filesystem;
namespace {

fs::path home() {
  const char* h = std::getenv("HOME");
  return h && *h ? fs::path(h) : fs::path("/");
}

fs::path xdg(const char* var, const char* fallback) {
  const char* v = std::getenv(var);
  // An unset, empty or relative value falls back to the folder under home.
  if (v && *v == '/') return v;
  return home() / fallback;
}

fs::path ensure(fs::path dir, bool private_dir = false) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  // Set explicitly because the umask decides the mode of a new folder and an existing one keeps
  // its own.
  if (private_dir) ::chmod(dir.c_str(), 0700);
  return dir;
}

}  // namespace

fs::path data_home() { return xdg("XDG_DATA_HOME", ".local/share"); }

fs::path config_home() { return xdg("XDG_CONFIG_HOME", ".config"); }

fs::path app_data_dir() { return ensure(data_home() / kIdentifier); }

fs::path app_config_dir() { return ensure(config_home() / kIdentifier); }

fs::path app_runtime_dir() {
  const char* v = std::getenv("XDG_RUNTIME_DIR");
  // The mask 077 covers the group and other bits: mode 0700 leaves 0 and passes, 0750 leaves 050
  // and falls back.
  struct stat st {};
  // Only a runtime folder that is ours and private is used; anything else falls back.
  if (v && *v == '/' && ::stat(v, &st) == 0 && st.st_uid == ::getuid() && (st.st_mode & 077) == 0)
    return ensure(fs::path(v) / "ormavel", true);
  return ensure(app_data_dir() / "run", true);
}

std::optional<fs::path> program_dir() {
  std::error_code error;
  const fs::path program = fs::read_symlink("/proc/self/exe", error);
  if (error) return std::nullopt;
  return program.parent_path();
}

std::optional<fs::path> program_beside(const std::string& name) {
  const auto dir = program_dir();
  if (!dir) return std::nullopt;
  auto program = *dir / name;
  std::error_code error;
  if (!fs::exists(program, error)) return std::nullopt;
  return program;
}

std::optional<fs::path> program_share_dir() {
  const auto dir = program_dir();
  if (!dir) return std::nullopt;
  return dir->parent_path() / "share";
}

}  // namespace ormavel::host
