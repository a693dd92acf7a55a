#include "platform/font_catalog_linux.h"

#include <fontconfig/fontconfig.h>

namespace ormavel::platform {
namespace {

/// A fontconfig configuration for one scan: the given file, or the system's brought up to date.
class ScanConfig {
 public:
  explicit ScanConfig(const std::filesystem::path& file) {
    if (file.empty()) {
      usable_ = FcInitBringUptoDate() == FcTrue;
      return;
    }
    config_ = FcConfigCreate();
    usable_ = config_ && FcConfigParseAndLoad(config_, reinterpret_cast<const FcChar8*>(file.c_str()), FcTrue) &&
              FcConfigBuildFonts(config_);
  }
  ~ScanConfig() {
    if (config_) FcConfigDestroy(config_);
  }
  ScanConfig(const ScanConfig&) = delete;
  ScanConfig& operator=(const ScanConfig&) = delete;

  [[nodiscard]] bool usable() const { return usable_; }
  /// Null stands for the current (system) configuration.
  [[nodiscard]] FcConfig* get() const { return config_; }

 private:
  FcConfig* config_ = nullptr;
  bool usable_ = false;
};

bool marked_monospaced(FcPattern* face) {
  int spacing = FC_PROPORTIONAL;
  // Dual-width faces (the CJK monospaced ones) count too; only proportional faces are left out.
  return FcPatternGetInteger(face, FC_SPACING, 0, &spacing) == FcResultMatch && spacing >= FC_DUAL;
}

}  // namespace

std::vector<std::string> FontconfigCatalog::monospace_family_names() {
  ScanConfig config(config_file_);
  if (!config.usable()) return {};
  FcPattern* any = FcPatternCreate();
  FcObjectSet* wanted = FcObjectSetBuild(FC_FAMILY, FC_SPACING, nullptr);
  FcFontSet* faces = FcFontList(config.get(), any, wanted);
  std::vector<std::string> names;
  for (int i = 0; faces && i < faces->nfont; ++i) {
    FcChar8* family = nullptr;
    if (marked_monospaced(faces->fonts[i]) && FcPatternGetString(faces->fonts[i], FC_FAMILY, 0, &family) == FcResultMatch)
      names.emplace_back(reinterpret_cast<const char*>(family));
  }
  if (faces) FcFontSetDestroy(faces);
  FcObjectSetDestroy(wanted);
  FcPatternDestroy(any);
  return names;
}

std::unique_ptr<FontCatalog> make_font_catalog() { return std::make_unique<FontconfigCatalog>(); }

}  // namespace ormavel::platform
