/*
 * Checks that the catalog lists a family by the measured advance widths of its ASCII characters,
 * not by what the font says about its spacing. Each test builds a temporary fonts.conf that points
 * at one folder of linked fonts, gives it to a FontconfigCatalog and compares the names returned.
 * Small bitmap fonts are written on the spot for the cases where label and widths disagree, while
 * cases that need installed fonts are skipped when a file is missing.
 */
#include "platform/font_catalog_linux.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iostream>

#include "base/testing/temp_dir.h"

namespace ormavel::platform {
namespace {

namespace fs = std::filesystem;

/// A bitmap font of the printable ASCII characters, 6 pixels wide except the ones in `wider`
/// (8 pixels), whose SPACING property says `spacing`.
void write_bitmap_font(const fs::path& file, const std::string& family, const std::string& spacing,
                       const std::string& wider) {
  std::ofstream bdf(file);
  // The counts in the header must match what follows: four properties, and 95 characters for the
  // codes 32 to 126 that the loop writes. The FONT line says "c" whatever spacing is passed; the
  // SPACING property is what varies.
  bdf << "STARTFONT 2.1\nFONT -misc-" << family << "-medium-r-normal--8-80-75-75-c-60-iso10646-1\n"
      << "SIZE 8 75 75\nFONTBOUNDINGBOX 8 8 0 0\nSTARTPROPERTIES 4\nFAMILY_NAME \"" << family << "\"\n"
      << "SPACING \"" << spacing << "\"\nCHARSET_REGISTRY \"ISO10646\"\nCHARSET_ENCODING \"1\"\nENDPROPERTIES\n"
      << "CHARS 95\n";
  for (int c = ' '; c <= '~'; ++c) {
    const int width = wider.find(static_cast<char>(c)) == std::string::npos ? 6 : 8;
    // DWIDTH is the advance in pixels and SWIDTH the scalable width, 125 units a pixel at size 8:
    // 6 gives 750, 8 gives 1000. Each glyph is the same single dot, so characters differ in their
    // advance alone.
    bdf << "STARTCHAR C" << c << "\nENCODING " << c << "\nSWIDTH " << width * 125 << " 0\nDWIDTH " << width
        << " 0\nBBX 1 1 0 0\nBITMAP\n80\nENDCHAR\n";
  }
  bdf << "ENDFONT\n";
}

/// A fonts.conf whose only font folder holds links to the given font files.
fs::path fixture_config(const base::testing::TempDir& fixture, const std::vector<fs::path>& fonts) {
  fs::create_directory(fixture / "fonts");
  for (const fs::path& font : fonts) fs::create_symlink(font, fixture / "fonts" / font.filename());
  // The cache folder lies inside the fixture as well, so a scan leaves nothing in the user's font
  // cache. The stream is a temporary, so the file is closed and complete before its path is
  // returned.
  std::ofstream(fixture / "fonts.conf") << "<?xml version=\"1.0\"?>\n<fontconfig>\n  <dir>"
                                        << (fixture / "fonts").string() << "</dir>\n  <cachedir>"
                                        << (fixture / "cache").string() << "</cachedir>\n</fontconfig>\n";
  return fixture / "fonts.conf";
}

// The catalog promises neither order nor uniqueness, so names are normalised before comparing, and
// the expected lists must be written sorted.
std::vector<std::string> unique_sorted(std::vector<std::string> names) {
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}

TEST(FontconfigCatalog, ListsTheFacesWhoseAsciiSharesOneAdvance) {
  const base::testing::TempDir made;
  write_bitmap_font(made / "even.bdf", "Even Bitmap", "P", "");
  write_bitmap_font(made / "uneven.bdf", "Uneven Bitmap", "M", "W");
  const fs::path dejavu = "/usr/share/fonts/truetype/dejavu";
  const fs::path noto_cjk = "/usr/share/fonts/opentype/noto";
  struct Case {
    const char* what;
    std::vector<fs::path> fonts;
    std::vector<std::string> listed;
  };
  const Case cases[] = {
      {"monospaced faces marked so", {dejavu / "DejaVuSansMono.ttf", dejavu / "DejaVuSansMono-Bold.ttf"},
       {"DejaVu Sans Mono"}},
      {"a proportional face", {dejavu / "DejaVuSans.ttf"}, {}},
      {"colour emoji, marked monospaced", {"/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf"}, {}},
      {"dual-width CJK faces without a spacing value beside proportional ones in one file",
       {noto_cjk / "NotoSansCJK-Regular.ttc"},
       {"Noto Sans Mono CJK HK", "Noto Sans Mono CJK JP", "Noto Sans Mono CJK KR", "Noto Sans Mono CJK SC",
        "Noto Sans Mono CJK TC"}},
      {"a bitmap face of one width, marked proportional", {made / "even.bdf"}, {"Even Bitmap"}},
      {"a bitmap face with one wider letter, marked monospaced", {made / "uneven.bdf"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // One missing font skips its whole case, since a partial set could change the list; the other
    // cases still run.
    const auto missing = std::find_if(c.fonts.begin(), c.fonts.end(), [](const fs::path& f) { return !fs::exists(f); });
    if (missing != c.fonts.end()) {
      std::cout << "[ skipped  ] " << c.what << ": " << missing->string() << " is not installed (scripts/setup)\n";
      continue;
    }
    // A new folder for each case keeps earlier links out of the scan. It is declared before the
    // catalog, so it outlives it.
    const base::testing::TempDir fixture;
    FontconfigCatalog catalog(fixture_config(fixture, c.fonts));
    EXPECT_EQ(unique_sorted(catalog.monospace_family_names()), c.listed);
  }
}

TEST(FontconfigCatalog, MeasuresAFaceAgainWhenItsFileChanges) {
  const base::testing::TempDir made;
  write_bitmap_font(made / "changing.bdf", "Changing", "C", "");
  const base::testing::TempDir fixture;
  FontconfigCatalog catalog(fixture_config(fixture, {made / "changing.bdf"}));
  EXPECT_EQ(catalog.monospace_family_names(), std::vector<std::string>{"Changing"});
  // The same catalog is asked again after "m" grows from 6 to 8 pixels. The fixture folder holds a
  // link, so rewriting the target leaves that folder unchanged, and the catalog has to notice the
  // change in the file itself.
  write_bitmap_font(made / "changing.bdf", "Changing", "C", "m");
  EXPECT_EQ(catalog.monospace_family_names(), std::vector<std::string>{});
}

TEST(FontconfigCatalog, UnreadableConfigurationGivesNothing) {
  base::testing::TempDir fixture;
  // The elements are never closed, so parsing fails. The missing file below fails at loading too,
  // and both must end in an empty list.
  std::ofstream(fixture / "fonts.conf") << "<fontconfig><dir>";
  EXPECT_TRUE(FontconfigCatalog(fixture / "fonts.conf").monospace_family_names().empty());
  EXPECT_TRUE(FontconfigCatalog(fixture / "missing.conf").monospace_family_names().empty());
}

}  // namespace
}  // namespace ormavel::platform
