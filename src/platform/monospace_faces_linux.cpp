/*
 * Decides whether a font face is monospaced by measuring it with FreeType and remembers the
 * answer. A lookup first reads the file's time and size; only a new or changed file is opened and
 * has its ASCII glyphs compared. One FreeType library serves every measurement and outlives the
 * faces opened from it.
 */
#include "platform/monospace_faces_linux.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

namespace ormavel::platform {
namespace {

namespace fs = std::filesystem;

class OpenFace {
 public:
  OpenFace(FT_Library library, const fs::path& file, long index) {
    if (FT_New_Face(library, file.c_str(), index, &face_) != 0) face_ = nullptr;
  }
  ~OpenFace() {
    if (face_) FT_Done_Face(face_);
  }
  OpenFace(const OpenFace&) = delete;
  OpenFace& operator=(const OpenFace&) = delete;

  [[nodiscard]] FT_Face get() const { return face_; }

 private:
  FT_Face face_ = nullptr;
};

bool letter_or_digit(FT_ULong c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool ascii_in_one_advance(FT_Face face) {
  if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0) return false;
  // Unscaled advances come in font units, so no size has to be set and rounding to pixels cannot
  // make different widths look equal.
  FT_Int32 load = FT_LOAD_NO_SCALE;
  if (!FT_IS_SCALABLE(face)) {
    // A bitmap face has advances only in the pixels of a strike.
    if (face->num_fixed_sizes == 0 || FT_Select_Size(face, 0) != 0) return false;
    load = FT_LOAD_DEFAULT;
  }
  FT_Fixed width = 0;
  for (FT_ULong c = ' '; c <= '~'; ++c) {
    const FT_UInt glyph = FT_Get_Char_Index(face, c);
    if (glyph == 0) {
      if (letter_or_digit(c)) return false;
      continue;  // a missing punctuation mark falls back to another font
    }
    FT_Fixed advance = 0;
    // Refusing advances of zero or less also keeps 0 free to mean that no width has been seen yet.
    if (FT_Get_Advance(face, glyph, load, &advance) != 0 || advance <= 0) return false;
    if (width == 0) width = advance;
    if (advance != width) return false;
  }
  return true;
}

}  // namespace

MonospaceFaces::MonospaceFaces() {
  FT_Library library = nullptr;
  // On failure library_ stays null, and measure then answers false.
  if (FT_Init_FreeType(&library) == 0) library_ = library;
}

MonospaceFaces::~MonospaceFaces() {
  if (library_) FT_Done_FreeType(library_);
}

bool MonospaceFaces::contains(const fs::path& file, long index) {
  std::error_code error;
  const fs::file_time_type modified = fs::last_write_time(file, error);
  if (error) return false;
  const std::uintmax_t size = fs::file_size(file, error);
  if (error) return false;
  const auto key = std::pair{file.native(), index};
  auto known = measured_.find(key);
  // A stale entry is overwritten under the same key, so each file and index keeps one answer.
  if (known == measured_.end() || known->second.modified != modified || known->second.size != size)
    known = measured_.insert_or_assign(key, Measured{modified, size, measure(file, index)}).first;
  return known->second.monospaced;
}

bool MonospaceFaces::measure(const fs::path& file, long index) const {
  if (!library_) return false;
  const OpenFace face(library_, file, index);
  return face.get() && ascii_in_one_advance(face.get());
}

}  // namespace ormavel::platform
