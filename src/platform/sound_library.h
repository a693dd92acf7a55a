#pragma once
// Notification sounds by name: the sound folders of the freedesktop layout, the program's own
// four sounds and their copy into the user's folder. Nothing here reports file-system errors.
#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ormavel::platform::sounds {

/// The program's own sounds, listed first and in this order.
inline constexpr std::array<std::string_view, 4> kOwnNames{"Ormavel Call", "Ormavel Done", "Ormavel Chime",
                                                           "Ormavel Pulse"};

/// The user's sound folder: $XDG_DATA_HOME/sounds, else ~/.local/share/sounds; none without HOME.
[[nodiscard]] std::optional<std::filesystem::path> user_sound_dir();

/// The user's folder, /usr/local/share/sounds and /usr/share/sounds, in that order.
[[nodiscard]] std::vector<std::filesystem::path> sound_dirs();

/// A name whose extension (after the last dot) is wav, oga or ogg in any case; the entry's kind
/// is not examined.
[[nodiscard]] bool is_sound_file(const std::filesystem::path& path);

/// Every sound name of the folders and their theme subfolders, own names first in their fixed
/// order, then the rest in byte order; names starting with "." are left out.
[[nodiscard]] std::vector<std::string> list_sounds(const std::vector<std::filesystem::path>& dirs);

/// The first file named name (stem, case-sensitive) in folder order. None for "", a name with "/"
/// or one with "..".
[[nodiscard]] std::optional<std::filesystem::path> find_sound(const std::vector<std::filesystem::path>& dirs,
                                                              std::string_view name);

/// Copies the sound files of source into target (created when missing), skipping a file whose
/// copy there already has the same size.
void install_sounds(const std::filesystem::path& source, const std::filesystem::path& target);

/// The program's own sounds: share/ormavel/sounds beside the folder that holds the program.
[[nodiscard]] std::optional<std::filesystem::path> own_sound_dir();

/// Copies the own sounds into the user's sound folder (nothing without one).
void install_own_sounds();

}  // namespace ormavel::platform::sounds
