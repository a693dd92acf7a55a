/*
 * Turns a URL path into the contents of one regular file, as long as that file lies below a given
 * folder. A pattern is first reduced to a folder under the application's data folder. Each request
 * then loses its query, is percent-decoded to an absolute path, and is compared with the folder
 * once both are in canonical form. Each refusal gives the same empty result, so the caller does
 * not learn the reason.
 */
#include "host/scoped_files.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>

#include "host/app_paths.h"

namespace ormavel::host {
namespace fs = std::filesystem;
namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::optional<std::string> percent_decode(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '%') {
      // Two characters must follow the percent sign: in "%2", i + 2 equals the size, so the text
      // is refused.
      if (i + 2 >= text.size()) return std::nullopt;
      const int hi = hex_value(text[i + 1]);
      const int lo = hex_value(text[i + 2]);
      if (hi < 0 || lo < 0) return std::nullopt;
      c = static_cast<char>(hi * 16 + lo);
      i += 2;
    }
    if (c == '\0') return std::nullopt;
    out += c;
  }
  return out;
}

bool is_inside(const fs::path& file, const fs::path& folder) {
  // Compares whole path components, so /a/bc is not inside /a/b. The folder itself is refused too,
  // since nothing of file is left over.
  auto [f, p] = std::mismatch(folder.begin(), folder.end(), file.begin(), file.end());
  return f == folder.end() && p != file.end();
}

}  // namespace

fs::path resolve_files_scope(std::string_view pattern) {
  constexpr std::string_view root = "$APPDATA/", below = "/**";
  if (!pattern.starts_with(root) || !pattern.ends_with(below) || pattern.size() <= root.size() + below.size()) return {};
  const fs::path folder(pattern.substr(root.size(), pattern.size() - root.size() - below.size()));
  if (folder.is_absolute() || std::any_of(folder.begin(), folder.end(), [](const fs::path& p) { return p == ".."; }))
    return {};
  return app_data_dir() / folder;
}

std::optional<Asset> find_scoped_file(std::string_view url_path, const fs::path& scope) {
  url_path = url_path.substr(0, url_path.find_first_of("?#"));
  if (!url_path.starts_with(kFilesPrefix)) return std::nullopt;
  const auto decoded = percent_decode(url_path.substr(kFilesPrefix.size()));
  if (!decoded || decoded->empty() || decoded->front() != '/') return std::nullopt;

  std::error_code ec;
  // A scope folder that does not exist fails here, so nothing is served from it.
  const fs::path root = fs::canonical(scope, ec);
  if (ec) return std::nullopt;
  const fs::path file = fs::canonical(*decoded, ec);
  if (ec || !is_inside(file, root) || !fs::is_regular_file(file, ec)) return std::nullopt;

  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream body;
  // An empty file sets failbit on body, but str() still gives an empty text.
  body << in.rdbuf();
  return Asset{body.str(), std::string(mime_type_for(file))};
}

}  // namespace ormavel::host
