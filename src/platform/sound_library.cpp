/*
 * Resolves sound names to files and copies the program's sounds to where the user's are looked up.
 * Both lookups walk the same folder list, built afresh on each call from the given roots and two
 * levels of subfolders, so nothing is cached and a new file shows up at the next call. File-system
 * errors shorten a result instead of throwing, and a name is a file's stem, which lets one name
 * stand for several files.
 */
#include "platform/sound_library.h"

#include <algorithm>
#include <cstdlib>
#include <set>

#include "host/app_paths.h"

namespace ormavel::platform::sounds {
namespace fs = std::filesystem;
namespace {

// Only text is folded, so lower must already be lower case. The four-iterator std::equal also
// compares lengths: "WAV" matches "wav", "wave" does not.
bool equals_ascii_lower(std::string_view text, std::string_view lower) {
  return std::equal(text.begin(), text.end(), lower.begin(), lower.end(),
                    [](char a, char b) { return (a >= 'A' && a <= 'Z' ? a - 'A' + 'a' : a) == b; });
}

/// A folder's entries in the order it lists them; an unreadable folder or entry is left out.
std::vector<fs::path> entries_of(const fs::path& dir) {
  std::vector<fs::path> found;
  std::error_code error;
  // The error_code overloads keep this from throwing. A failed open or increment ends the loop,
  // and the entries found until then are kept.
  for (fs::directory_iterator it(dir, error), end; !error && it != end; it.increment(error)) found.push_back(it->path());
  return found;
}

/// The folder, then each theme subfolder and the subfolders inside it (freedesktop themes keep
/// their files in <theme>/stereo and the like), themes in name order.
std::vector<fs::path> searched_folders(const std::vector<fs::path>& dirs) {
  std::vector<fs::path> folders;
  for (const auto& dir : dirs) {
    folders.push_back(dir);
    auto themes = entries_of(dir);
    // directory_iterator gives no fixed order; sorting makes the choice between two themes with
    // the same sound repeatable for find_sound.
    std::sort(themes.begin(), themes.end());
    for (const auto& theme : themes) {
      std::error_code error;
      // A folder called "folder.wav" is listed as a sound itself, so it is not searched as a
      // theme.
      if (!fs::is_directory(theme, error) || is_sound_file(theme)) continue;
      folders.push_back(theme);
      auto parts = entries_of(theme);
      std::sort(parts.begin(), parts.end());
      for (const auto& part : parts)
        if (fs::is_directory(part, error) && !is_sound_file(part)) folders.push_back(part);
    }
  }
  return folders;
}

}  // namespace

std::optional<fs::path> user_sound_dir() {
  const char* data = std::getenv("XDG_DATA_HOME");
  // An empty or relative value is passed over and HOME decides.
  if (data && data[0] == '/') return fs::path(data) / "sounds";
  const char* home = std::getenv("HOME");
  if (!home || !*home) return std::nullopt;
  return fs::path(home) / ".local/share/sounds";
}

std::vector<fs::path> sound_dirs() {
  std::vector<fs::path> dirs;
  if (auto user = user_sound_dir()) dirs.push_back(*user);
  dirs.emplace_back("/usr/local/share/sounds");
  dirs.emplace_back("/usr/share/sounds");
  return dirs;
}

bool is_sound_file(const fs::path& path) {
  const std::string name = path.filename().string();
  const auto dot = name.rfind('.');
  // "noext" stops here. ".wav" passes, its dot being at 0, but its stem is ".wav" and list_sounds
  // drops it for the leading dot.
  if (dot == std::string::npos) return false;
  const std::string_view extension = std::string_view(name).substr(dot + 1);
  return equals_ascii_lower(extension, "wav") || equals_ascii_lower(extension, "oga") ||
         equals_ascii_lower(extension, "ogg");
}

std::vector<std::string> list_sounds(const std::vector<fs::path>& dirs) {
  // The set merges duplicates and sorts: bell.oga and bell.wav in different folders give one
  // "bell".
  std::set<std::string> names;
  for (const auto& folder : searched_folders(dirs)) {
    for (const auto& entry : entries_of(folder)) {
      if (!is_sound_file(entry)) continue;
      std::string name = entry.stem().string();
      if (!name.empty() && name[0] != '.') names.insert(std::move(name));
    }
  }
  std::vector<std::string> listed;
  // Own names move from the set to the front, so the final insert can't repeat them; those without
  // a file are not listed.
  for (std::string_view own : kOwnNames) {
    if (auto it = names.find(std::string(own)); it != names.end()) {
      listed.push_back(*it);
      names.erase(it);
    }
  }
  listed.insert(listed.end(), names.begin(), names.end());
  return listed;
}

std::optional<fs::path> find_sound(const std::vector<fs::path>& dirs, std::string_view name) {
  if (name.empty() || name.find('/') != std::string_view::npos || name.find("..") != std::string_view::npos)
    return std::nullopt;
  for (const auto& folder : searched_folders(dirs)) {
    // Within one folder the directory's own order decides, so with bell.oga beside bell.wav either
    // may be returned.
    for (const auto& entry : entries_of(folder))
      if (is_sound_file(entry) && entry.stem() == name) return entry;
  }
  return std::nullopt;
}

void install_sounds(const fs::path& source, const fs::path& target) {
  std::error_code error;
  if (!fs::is_directory(source, error)) return;
  fs::create_directories(target, error);
  if (error) return;
  for (const auto& from : entries_of(source)) {
    if (!is_sound_file(from)) continue;
    const auto to = target / from.filename();
    std::error_code size_error;
    const auto source_size = fs::file_size(from, size_error);
    if (size_error) continue;
    // A missing target sets size_error, which leads to the copy. Equal sizes count as equal
    // content: 8 bytes over 8 different ones are not copied, 4 over 15 are.
    const auto target_size = fs::file_size(to, size_error);
    if (!size_error && target_size == source_size) continue;
    // A failed copy is passed over and the remaining files still get their turn.
    fs::copy_file(from, to, fs::copy_options::overwrite_existing, error);
  }
}

std::optional<fs::path> own_sound_dir() {
  const auto share = host::program_share_dir();
  if (!share) return std::nullopt;
  return *share / "ormavel/sounds";
}

void install_own_sounds() {
  const auto source = own_sound_dir();
  const auto target = user_sound_dir();
  if (source && target) install_sounds(*source, *target);
}

}  // namespace ormavel::platform::sounds
