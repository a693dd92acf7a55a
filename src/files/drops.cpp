/*
 * Decodes a dropped image, writes it under a temporary name in the drops folder and publishes it
 * under the first free final name. Every save prunes the folder first, and start-up prunes it too,
 * both through prune_drops. Pruning works relative to an open directory descriptor, so it stays in
 * the folder that was opened even if its path later leads elsewhere.
 */
#include "files/drops.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "codec/base64.h"
#include "files/drop_names.h"
#include "files/drops_folder.h"
#include "logs/file_io.h"
#include "logs/private_files.h"
#include "pty/base64_fault.h"

namespace ormavel::files {
namespace {

using Saved = logs::Outcome<std::filesystem::path>;
using Nanoseconds = std::chrono::nanoseconds;

constexpr auto kMaxAge = std::chrono::seconds(7 * 24 * 3600);
constexpr std::size_t kMaxFiles = 50;

Nanoseconds since_epoch(const timespec& t) { return std::chrono::seconds(t.tv_sec) + Nanoseconds(t.tv_nsec); }

struct Kept {
  Nanoseconds modified;
  std::string name;
};

/// The regular files of the folder, in listing order; the old ones are deleted on the way.
std::vector<Kept> young_files(int dir_fd, Nanoseconds now) {
  std::vector<Kept> kept;
  // closedir will close the descriptor given to fdopendir, so a duplicate keeps the caller's open.
  // The two share one read position, hence the rewind before listing.
  const int listing_fd = ::dup(dir_fd);
  if (listing_fd < 0) return kept;
  DIR* dir = ::fdopendir(listing_fd);
  if (!dir) {
    ::close(listing_fd);
    return kept;
  }
  ::rewinddir(dir);
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    struct stat st {};
    // Without AT_SYMLINK_NOFOLLOW a link to a regular file would pass as one and be pruned.
    if (name == "." || name == ".." || ::fstatat(dir_fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(st.st_mode))
      continue;
    const Nanoseconds modified = since_epoch(st.st_mtim);
    // Strictly older: a file of exactly seven days stays, and so does one dated in the future,
    // whose age is negative.
    if (now - modified > kMaxAge)
      ::unlinkat(dir_fd, name.c_str(), 0);
    else
      kept.push_back({modified, name});
  }
  ::closedir(dir);
  return kept;
}

std::string millis_text(Clock::time_point now) {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
  // A clock set before 1970 gives 0, which keeps a minus sign out of the name.
  return std::to_string(std::max<long long>(ms, 0));
}

}  // namespace

void prune_drops(int dir_fd, Clock::time_point now) {
  auto kept = young_files(dir_fd, std::chrono::duration_cast<Nanoseconds>(now.time_since_epoch()));
  // Also protects the unsigned subtraction below, which would wrap with fewer than 50 files.
  if (kept.size() <= kMaxFiles) return;
  std::stable_sort(kept.begin(), kept.end(), [](const Kept& a, const Kept& b) { return a.modified < b.modified; });
  // The oldest come first: with 60 files, indices 0 to 9 are deleted.
  for (std::size_t i = 0; i < kept.size() - kMaxFiles; ++i) ::unlinkat(dir_fd, kept[i].name.c_str(), 0);
}

Saved save_dropped_file(std::string_view name, std::string_view data, Clock::time_point now) {
  const auto bytes = codec::base64_decode(data);
  // Data is checked before the folder is opened, so refused input creates nothing on disk.
  if (!bytes) return Saved::fail("読み取りに失敗しました: " + pty::describe_base64_fault(data));
  if (bytes->empty()) return Saved::fail("中身が空です");
  auto folder = open_drops_folder();
  if (!folder.ok()) return Saved::fail("保存先を作れませんでした: " + folder.error());
  const int dir_fd = folder.value().fd.get();
  // Pruning comes before the new file is added, so a folder can hold 51 files after a save.
  prune_drops(dir_fd, now);

  auto file = logs::TempFile::create(dir_fd, ".drop-", ".part", S_IRUSR | S_IWUSR);
  if (!file.ok()) return Saved::fail("書き込みに失敗しました: " + file.error());
  const std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
  if (auto failed = logs::write_all(file.value().fd(), text)) return Saved::fail("書き込みに失敗しました: " + *failed);
  const std::string ms = millis_text(now), clean = clean_drop_name(name);
  // The first try gives "<ms>-name", the second "<ms>-2-name". The name is rebuilt for each try
  // because a longer prefix leaves fewer bytes for the rest.
  const auto saved = logs::publish_first_free(file.value(), [&](unsigned n) {
    return drop_file_name(n == 1 ? ms + "-" : ms + "-" + std::to_string(n) + "-", clean);
  });
  if (!saved.ok()) return Saved::fail("書き込みに失敗しました: " + saved.error());
  return folder.value().path / saved.value();
}

void prune_drops_on_start(const std::filesystem::path& data_dir) {
  const auto now = Clock::now();
  // A failure here is passed over, so the data folder's "drops" is still pruned.
  if (auto folder = open_drops_folder(); folder.ok()) prune_drops(folder.value().fd.get(), now);
  auto data = logs::open_dir(data_dir);
  if (!data.ok()) return;
  if (auto old = logs::open_dir_at(data.value().get(), "drops"); old.ok()) prune_drops(old.value().get(), now);
}

}  // namespace ormavel::files
