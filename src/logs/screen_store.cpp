/*
 * Stores, loads and deletes snapshots, one .txt file per key, in a single folder. Work on one
 * snapshot first passes its key through screen_key and opens the folder through screens_dir.
 * Saving writes and flushes a temporary file and then renames it over the old snapshot, so a
 * failure before the rename leaves the old one in place. Loading answers with empty text for an
 * unusable key or an unreadable file and fails only when the folder itself cannot be opened.
 */
#include "logs/screen_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <system_error>

#include "codec/utf8.h"
#include "logs/file_io.h"
#include "logs/private_files.h"
#include "logs/safe_name.h"

namespace ormavel::logs {
namespace fs = std::filesystem;

Outcome<StoreDir> screens_dir(const fs::path& data_dir) { return noindex_dir(data_dir, "screens"); }

Failure save_screen(const fs::path& data_dir, std::string_view key, std::string_view contents) {
  const auto name = screen_key(key);
  if (!name) return "印が使えません";
  auto dir = screens_dir(data_dir);
  if (!dir.ok()) return dir.error();
  // A name of its own for each save: two saves at once never write into one file, and nothing
  // already at a temporary name is opened. It ends in ".tmp", which the sweep leaves alone.
  auto temp = TempFile::create(dir.value().fd.get(), *name + ".", ".tmp", S_IRUSR | S_IWUSR);
  if (!temp.ok()) return "画面の控えの書き込み失敗: " + temp.error();
  Failure failed = write_all(temp.value().fd(), contents);
  // Flushed before the rename, so the final name is not given to contents still waiting to reach
  // the disk.
  if (!failed) failed = flush_to_disk(temp.value().fd());
  if (failed) return "画面の控えの書き込み失敗: " + *failed;
  if (const int error = temp.value().rename_to(*name + ".txt", 0)) return "画面の控えの置き換え失敗: " + errno_text(error);
  return std::nullopt;
}

Outcome<std::string> load_screen(const fs::path& data_dir, std::string_view key) {
  const auto name = screen_key(key);
  if (!name) return std::string();
  auto dir = screens_dir(data_dir);
  if (!dir.ok()) return Outcome<std::string>::fail(dir.error());
  auto file = open_private_file(dir.value().fd.get(), *name + ".txt", O_RDONLY);
  // A missing file, a link and a failed open all read as no snapshot.
  if (!file.ok()) return std::string();
  std::string text;
  const Failure failed = read_in_pieces(file.value().get(), [&](std::string_view piece) { text += piece; });
  // Checked on the whole text, since a piece may end in the middle of a character.
  if (failed || !codec::is_valid_utf8(text)) return std::string();
  return text;
}

Failure forget_screen(const fs::path& data_dir, std::string_view key) {
  const auto name = screen_key(key);
  if (!name) return std::nullopt;
  auto dir = screens_dir(data_dir);
  if (!dir.ok()) return dir.error();
  ::unlinkat(dir.value().fd.get(), (*name + ".txt").c_str(), 0);  // already gone is fine
  return std::nullopt;
}

Outcome<std::uint64_t> sweep_screens(const fs::path& data_dir, const std::set<std::string>& keep) {
  auto dir = screens_dir(data_dir);
  if (!dir.ok()) return Outcome<std::uint64_t>::fail(dir.error());
  std::uint64_t deleted = 0;
  std::error_code ec;
  for (fs::directory_iterator it(dir.value().path, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path& path = it->path();
    const std::string stem = path.stem().native();
    // Only <key>.txt files count: ".tmp" leftovers and anything else stay.
    if (path.extension() != ".txt" || !codec::is_valid_utf8(stem) || keep.contains(stem)) continue;
    std::error_code removed;
    // remove deletes a link itself, not its target; a folder that still has entries stays and is
    // not counted.
    if (fs::remove(path, removed)) ++deleted;
  }
  return deleted;
}

}  // namespace ormavel::logs
