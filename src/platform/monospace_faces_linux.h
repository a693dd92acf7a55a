#pragma once
// Tells monospaced font faces by their glyph advances. fontconfig's spacing value cannot
// decide this: it is missing on some monospaced faces and set on colour emoji faces.
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <utility>

struct FT_LibraryRec_;

namespace ormavel::platform {

/// Not thread-safe: one caller at a time.
class MonospaceFaces {
 public:
  MonospaceFaces();
  ~MonospaceFaces();
  MonospaceFaces(const MonospaceFaces&) = delete;
  MonospaceFaces& operator=(const MonospaceFaces&) = delete;

  /// Whether face `index` of `file` maps every ASCII letter and digit through a Unicode
  /// character map and all its printable ASCII glyphs share one advance width, as a terminal
  /// needs. Dual-width faces count by their single-width ASCII. Faces without ASCII letters
  /// (colour emoji, symbol fonts) and unreadable files are not monospaced. The answer is kept
  /// until the file changes.
  [[nodiscard]] bool contains(const std::filesystem::path& file, long index);

 private:
  struct Measured {
    std::filesystem::file_time_type modified;
    std::uintmax_t size = 0;
    bool monospaced = false;
  };
  [[nodiscard]] bool measure(const std::filesystem::path& file, long index) const;

  FT_LibraryRec_* library_ = nullptr;
  std::map<std::pair<std::string, long>, Measured> measured_;
};

}  // namespace ormavel::platform
