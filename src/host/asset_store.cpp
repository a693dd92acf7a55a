/*
 * Turns a URL path into a file below one root folder and returns its contents with a MIME type.
 * find strips the URL down to a relative name, resolves it on disk, and reads the file only if the
 * result still lies under root_.
 */
#include "host/asset_store.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "host/app_paths.h"

namespace ormavel::host {
namespace fs = std::filesystem;

// Resolved once here because find compares it with resolved paths; a symlink left in the root
// would make every lookup miss.
AssetStore::AssetStore(fs::path root) : root_(fs::weakly_canonical(root)) {}

fs::path AssetStore::default_root() {
  if (const char* v = std::getenv("ORMAVEL_ASSETS"); v && *v) return v;
  const auto share = program_share_dir();
  return share ? *share / "ormavel/web" : fs::path();
}

std::optional<Asset> AssetStore::find(std::string_view url_path) const {
  if (root_.empty()) return std::nullopt;  // no folder known: nothing is served, least of all the working folder
  url_path = url_path.substr(0, url_path.find_first_of("?#"));
  while (!url_path.empty() && url_path.front() == '/') url_path.remove_prefix(1);
  // Leading slashes are gone by now: joining an absolute path to root_ would replace the root
  // altogether.
  std::string rel(url_path.empty() ? "index.html" : url_path);
  if (rel.find('\0') != std::string::npos || rel.find('%') != std::string::npos) return std::nullopt;

  std::error_code ec;
  // Resolves ".." and symlinks but tolerates a missing file, which the regular-file check then
  // turns away.
  const fs::path file = fs::weakly_canonical(root_ / rel, ec);
  if (ec) return std::nullopt;
  // Compares whole path components, so with root /a/page the file /a/page2/x does not match, as a
  // plain string prefix would.
  auto [r, f] = std::mismatch(root_.begin(), root_.end(), file.begin(), file.end());
  if (r != root_.end() || !fs::is_regular_file(file, ec)) return std::nullopt;

  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream body;
  body << in.rdbuf();
  return Asset{body.str(), std::string(mime_type_for(file))};
}

std::string_view mime_type_for(const fs::path& file) {
  const std::string ext = file.extension().string();
  if (ext == ".html") return "text/html; charset=utf-8";
  if (ext == ".js" || ext == ".mjs") return "text/javascript; charset=utf-8";
  if (ext == ".css") return "text/css; charset=utf-8";
  if (ext == ".json") return "application/json";
  if (ext == ".svg") return "image/svg+xml";
  if (ext == ".png") return "image/png";
  if (ext == ".jpg" || ext == ".jpeg") return "image/jpeg";
  if (ext == ".webp") return "image/webp";
  if (ext == ".woff2") return "font/woff2";
  if (ext == ".wav") return "audio/wav";
  return "application/octet-stream";
}

}  // namespace ormavel::host
