/*
 * Turns typed folder text into a sorted listing: the text is expanded, made canonical, checked to
 * be a folder, then read entry by entry through one open directory handle. Each entry carries a
 * sort key, dropped once the order is settled. real_path shares the expanding and resolving steps
 * but hands back its input instead of an error.
 */
#include "files/folder_listing.h"

#include <dirent.h>
#include <fcntl.h>
#include <glib.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <memory>

#include "files/user_paths.h"
#include "logs/file_io.h"
#include "logs/utf8.h"

namespace ormavel::files {
namespace {

namespace fs = std::filesystem;
using Listed = logs::Outcome<DirListing>;

bool is_folder_at(int dir_fd, const char* name) {
  struct stat st {};
  if (::fstatat(dir_fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
  // A link is looked up again with following on; a broken one fails here and is listed as no
  // folder.
  if (S_ISLNK(st.st_mode) && ::fstatat(dir_fd, name, &st, 0) != 0) return false;
  return S_ISDIR(st.st_mode);
}

std::string lower_case(const std::string& name) {
  const std::unique_ptr<gchar, decltype(&g_free)> lower(g_utf8_strdown(name.c_str(), -1), &g_free);
  return lower.get();
}

struct CloseDir {
  void operator()(DIR* dir) const { ::closedir(dir); }
};

struct Row {
  DirEntry entry;
  std::string key;
};

}  // namespace

Listed list_dir(std::string_view text) {
  const auto given = user_path(text);
  if (!given) return Listed::fail("フォルダではありません: " + logs::utf8::lossy(text));
  const fs::path path = canonical_path(*given).value_or(*given);
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
    return Listed::fail("フォルダではありません: " + logs::path_text(path));
  const std::unique_ptr<DIR, CloseDir> dir(::opendir(path.c_str()));
  if (!dir) return Listed::fail("フォルダを開けません: " + logs::errno_text(errno));

  std::vector<Row> rows;
  while (const dirent* entry = ::readdir(dir.get())) {
    if (entry->d_name[0] == '.') continue;
    std::string name = logs::utf8::lossy(entry->d_name);
    std::string key = lower_case(name);
    // The folder test needs the raw d_name, since the cleaned name may not exist on disk. The key
    // was made before name is moved away.
    rows.push_back({{std::move(name), is_folder_at(::dirfd(dir.get()), entry->d_name)}, std::move(key)});
  }
  // Names differing only in case, such as "a" and "A", have equal keys and keep the order readdir
  // gave.
  std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
    if (a.entry.is_dir != b.entry.is_dir) return a.entry.is_dir;
    return a.key < b.key;
  });

  DirListing listing{logs::path_text(path), std::nullopt, {}};
  // The parent path of "/" is "/" again, so without this test the root would offer itself.
  if (path != path.root_path()) listing.parent = logs::path_text(path.parent_path());
  for (auto& row : rows) listing.entries.push_back(std::move(row.entry));
  return listing;
}

std::string real_path(std::string_view text) {
  const auto given = user_path(text);
  const auto canonical = given ? canonical_path(*given) : std::nullopt;
  return canonical ? logs::path_text(*canonical) : std::string(text);
}

}  // namespace ormavel::files
