#pragma once
#include <filesystem>

#include "platform/font_catalog.h"

namespace ormavel::platform {

/// Reads the faces through fontconfig: the system's configuration, or the given fonts.conf
/// (tests point it at a fixture folder so the result does not depend on the machine).
class FontconfigCatalog : public FontCatalog {
 public:
  explicit FontconfigCatalog(std::filesystem::path config_file = {}) : config_file_(std::move(config_file)) {}
  [[nodiscard]] std::vector<std::string> monospace_family_names() override;

 private:
  std::filesystem::path config_file_;
};

}  // namespace ormavel::platform
