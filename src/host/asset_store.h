#pragma once
// The built page, served to every window. Paths are resolved inside the asset folder only.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace ormavel::host {

struct Asset {
  std::string body;
  std::string mime_type;
};

class AssetStore {
 public:
  explicit AssetStore(std::filesystem::path root);

  /// Looks up a URL path ("/", "/index.html", "/assets/x.js"); query and fragment are ignored.
  /// Anything that would leave the asset folder is not found.
  [[nodiscard]] std::optional<Asset> find(std::string_view url_path) const;
  [[nodiscard]] const std::filesystem::path& root() const { return root_; }

  /// The folder named by ORMAVEL_ASSETS (for work on the page), else share/ormavel/web beside the program.
  static std::filesystem::path default_root();

 private:
  std::filesystem::path root_;
};

[[nodiscard]] std::string_view mime_type_for(const std::filesystem::path& file);

}  // namespace ormavel::host
