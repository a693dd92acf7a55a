#pragma once
#include <fontconfig/fontconfig.h>

#include <filesystem>
#include <mutex>

#include "platform/font_catalog.h"
#include "platform/monospace_faces_linux.h"

namespace ormavel::platform {

/// Lists the faces through fontconfig: the system's configuration, or the given fonts.conf
/// (tests point it at a fixture folder so the result does not depend on the machine), and
/// measures each face's glyphs with FreeType. The configuration and the measurements are kept
/// between scans; the configuration is loaded again when its files or font folders change.
class FontconfigCatalog : public FontCatalog {
 public:
  explicit FontconfigCatalog(std::filesystem::path config_file = {}) : config_file_(std::move(config_file)) {}
  ~FontconfigCatalog() override;
  FontconfigCatalog(const FontconfigCatalog&) = delete;
  FontconfigCatalog& operator=(const FontconfigCatalog&) = delete;

  [[nodiscard]] std::vector<std::string> monospace_family_names() override;

 private:
  /// Null when the configuration cannot be read.
  FcConfig* up_to_date_config();

  std::filesystem::path config_file_;
  std::mutex mutex_;  ///< one scan at a time: the configuration and the measurements are shared
  FcConfig* config_ = nullptr;
  MonospaceFaces faces_;
};

}  // namespace ormavel::platform
