#pragma once
// The installed font faces, as the settings dialog offers them for the terminal.
#include <memory>
#include <string>
#include <vector>

namespace ormavel::platform {

class FontCatalog {
 public:
  virtual ~FontCatalog() = default;
  /// The installed families whose ASCII text is set in one advance width, each by the first
  /// family name of its faces as the system spells it (unsorted, possibly repeated). Empty when
  /// the font database cannot be read.
  [[nodiscard]] virtual std::vector<std::string> monospace_family_names() = 0;
};

[[nodiscard]] std::unique_ptr<FontCatalog> make_font_catalog();

}  // namespace ormavel::platform
