#include "platform/font_catalog_linux.h"

#include <gtest/gtest.h>

#include <fstream>

#include "base/testing/temp_dir.h"

namespace ormavel::platform {
namespace {

namespace fs = std::filesystem;

TEST(FontconfigCatalog, ListsTheMonospacedFacesOfItsFolder) {
  const fs::path dejavu = "/usr/share/fonts/truetype/dejavu";
  if (!fs::exists(dejavu / "DejaVuSansMono.ttf")) GTEST_SKIP() << "fonts-dejavu-core is not installed";
  base::testing::TempDir fixture;
  fs::create_directory(fixture / "fonts");
  // Two faces of one monospaced family, and one proportional face.
  for (const char* face : {"DejaVuSansMono.ttf", "DejaVuSansMono-Bold.ttf", "DejaVuSans.ttf"})
    fs::copy_file(dejavu / face, fixture / "fonts" / face);
  std::ofstream(fixture / "fonts.conf") << "<?xml version=\"1.0\"?>\n<fontconfig>\n  <dir>"
                                        << (fixture / "fonts").string() << "</dir>\n  <cachedir>"
                                        << (fixture / "cache").string() << "</cachedir>\n</fontconfig>\n";

  FontconfigCatalog catalog(fixture / "fonts.conf");
  std::vector<std::string> names = catalog.monospace_family_names();
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  EXPECT_EQ(names, std::vector<std::string>{"DejaVu Sans Mono"});
}

TEST(FontconfigCatalog, UnreadableConfigurationGivesNothing) {
  base::testing::TempDir fixture;
  std::ofstream(fixture / "fonts.conf") << "<fontconfig><dir>";
  EXPECT_TRUE(FontconfigCatalog(fixture / "fonts.conf").monospace_family_names().empty());
  EXPECT_TRUE(FontconfigCatalog(fixture / "missing.conf").monospace_family_names().empty());
}

}  // namespace
}  // namespace ormavel::platform
