#include "logs/noindex_dir.h"

#include <system_error>

namespace ormavel::logs {
namespace fs = std::filesystem;

Outcome<fs::path> noindex_dir(const fs::path& base, const std::string& name) {
  const fs::path current = base / (name + ".noindex");
  const fs::path old = base / name;
  std::error_code ec;
  // When both exist the old folder is left alone: the new one already holds the data.
  if (!fs::exists(current, ec) && fs::is_directory(old, ec)) {
    fs::rename(old, current, ec);
    if (ec) return Outcome<fs::path>::fail(name + " を移せませんでした: " + ec.message());
  }
  fs::create_directories(current, ec);
  if (ec) return Outcome<fs::path>::fail(name + " のフォルダ作成失敗: " + ec.message());
  return current;
}

}  // namespace ormavel::logs
