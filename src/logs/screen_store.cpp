#include "logs/screen_store.h"

#include <fcntl.h>

#include <cstdio>
#include <system_error>

#include "codec/utf8.h"
#include "logs/file_io.h"
#include "logs/noindex_dir.h"
#include "logs/safe_name.h"

namespace ormavel::logs {
namespace fs = std::filesystem;

Outcome<fs::path> screens_dir(const fs::path& data_dir) { return noindex_dir(data_dir, "screens"); }

Failure save_screen(const fs::path& data_dir, std::string_view key, std::string_view contents) {
  const auto name = screen_key(key);
  if (!name) return "印が使えません";
  auto dir = screens_dir(data_dir);
  if (!dir.ok()) return dir.error();
  const fs::path temp = dir.value() / (*name + ".tmp");
  {
    auto file = open_file(temp, O_WRONLY | O_CREAT | O_TRUNC);
    if (!file.ok()) return "画面の控えの書き込み失敗: " + file.error();
    Failure failed = write_all(file.value().get(), contents);
    if (!failed) failed = flush_to_disk(file.value().get());
    if (failed) return "画面の控えの書き込み失敗: " + *failed;
  }
  std::error_code ec;
  fs::rename(temp, dir.value() / (*name + ".txt"), ec);
  if (ec) return "画面の控えの置き換え失敗: " + ec.message();
  return std::nullopt;
}

Outcome<std::string> load_screen(const fs::path& data_dir, std::string_view key) {
  const auto name = screen_key(key);
  if (!name) return std::string();
  auto dir = screens_dir(data_dir);
  if (!dir.ok()) return Outcome<std::string>::fail(dir.error());
  std::string text;
  const Failure failed = read_in_pieces(dir.value() / (*name + ".txt"), [&](std::string_view piece) { text += piece; });
  if (failed || !codec::is_valid_utf8(text)) return std::string();
  return text;
}

Failure forget_screen(const fs::path& data_dir, std::string_view key) {
  const auto name = screen_key(key);
  if (!name) return std::nullopt;
  auto dir = screens_dir(data_dir);
  if (!dir.ok()) return dir.error();
  std::error_code ec;
  fs::remove(dir.value() / (*name + ".txt"), ec);
  return std::nullopt;
}

Outcome<std::uint64_t> sweep_screens(const fs::path& data_dir, const std::set<std::string>& keep) {
  auto dir = screens_dir(data_dir);
  if (!dir.ok()) return Outcome<std::uint64_t>::fail(dir.error());
  std::uint64_t deleted = 0;
  std::error_code ec;
  for (fs::directory_iterator it(dir.value(), ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path& path = it->path();
    const std::string stem = path.stem().native();
    // Only <key>.txt files count: ".tmp" leftovers and anything else stay.
    if (path.extension() != ".txt" || !codec::is_valid_utf8(stem) || keep.contains(stem)) continue;
    std::error_code removed;
    if (fs::remove(path, removed)) ++deleted;
  }
  return deleted;
}

}  // namespace ormavel::logs
