#include "platform/font_catalog_linux.h"

#include <map>

namespace ormavel::platform {
namespace {

/// The given file, or the system's configuration, with its fonts; null when unreadable. The
/// caller owns it: fontconfig's process-wide configuration is left alone.
FcConfig* load_config(const std::filesystem::path& file) {
  if (file.empty()) return FcInitLoadConfigAndFonts();
  FcConfig* config = FcConfigCreate();
  if (config && FcConfigParseAndLoad(config, reinterpret_cast<const FcChar8*>(file.c_str()), FcTrue) &&
      FcConfigBuildFonts(config))
    return config;
  if (config) FcConfigDestroy(config);
  return nullptr;
}

}  // namespace

FontconfigCatalog::~FontconfigCatalog() {
  if (config_) FcConfigDestroy(config_);
}

FcConfig* FontconfigCatalog::up_to_date_config() {
  if (config_ && FcConfigUptoDate(config_)) return config_;
  if (config_) FcConfigDestroy(config_);
  config_ = load_config(config_file_);
  return config_;
}

std::vector<std::string> FontconfigCatalog::monospace_family_names() {
  std::lock_guard lock(mutex_);
  FcConfig* config = up_to_date_config();
  if (!config) return {};
  FcPattern* any = FcPatternCreate();
  FcObjectSet* wanted = FcObjectSetBuild(FC_FAMILY, FC_FILE, FC_INDEX, nullptr);
  FcFontSet* faces = FcFontList(config, any, wanted);
  // The faces of one family share their widths: the family's first face decides for all of
  // them, so each family costs one face opened (a CJK face takes milliseconds to open).
  std::map<std::string, bool> monospaced;
  for (int i = 0; faces && i < faces->nfont; ++i) {
    FcPattern* face = faces->fonts[i];
    FcChar8* family = nullptr;
    FcChar8* file = nullptr;
    int index = 0;
    if (FcPatternGetString(face, FC_FAMILY, 0, &family) != FcResultMatch ||
        FcPatternGetString(face, FC_FILE, 0, &file) != FcResultMatch ||
        FcPatternGetInteger(face, FC_INDEX, 0, &index) != FcResultMatch)
      continue;
    auto [known, first] = monospaced.try_emplace(reinterpret_cast<const char*>(family), false);
    if (first) known->second = faces_.contains(reinterpret_cast<const char*>(file), index);
  }
  std::vector<std::string> names;
  for (const auto& [family, yes] : monospaced)
    if (yes) names.push_back(family);
  if (faces) FcFontSetDestroy(faces);
  FcObjectSetDestroy(wanted);
  FcPatternDestroy(any);
  return names;
}

std::unique_ptr<FontCatalog> make_font_catalog() { return std::make_unique<FontconfigCatalog>(); }

}  // namespace ormavel::platform
