#include "logs/config_backup.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <system_error>
#include <vector>

#include "codec/utf8.h"
#include "logs/file_io.h"
#include "logs/private_files.h"

namespace ormavel::logs {
namespace fs = std::filesystem;
namespace {

constexpr std::string_view kPrefix = "config-";
constexpr std::string_view kSuffix = ".json";
constexpr std::string_view kLatest = "config-latest.json";
// Backups hold the saved session: only the user reads them.
constexpr mode_t kBackupMode = 0600;
// An export is the user's own file in the download folder: the modes the user's umask gives.
constexpr mode_t kExportMode = 0666;

std::string backup_name(std::chrono::system_clock::time_point now) {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
  // Zero-padded, so the names sort in time order, which the pruning relies on.
  char name[64];
  std::snprintf(name, sizeof name, "config-%013lld.json", static_cast<long long>(std::max<decltype(ms)>(ms, 0)));
  return name;
}

/// Writes contents to a temporary file in dir and then renames it to name, so a crash never
/// leaves a cut-off file under the name.
Failure replace_file(int dir_fd, const std::string& name, std::string_view contents) {
  auto temp = TempFile::create(dir_fd, ".config-", ".tmp", kBackupMode);
  if (!temp.ok()) return temp.error();
  Failure failed = write_all(temp.value().fd(), contents);
  if (!failed) failed = flush_to_disk(temp.value().fd());
  if (failed) return failed;
  if (const int error = temp.value().rename_to(name, 0)) return errno_text(error);
  return std::nullopt;
}

bool is_timestamped_backup(const std::string& name) {
  return name.starts_with(kPrefix) && name.ends_with(kSuffix) && name != kLatest && codec::is_valid_utf8(name);
}

/// Deletes the oldest time-stamped backups beyond the limit and narrows the rest, which older
/// versions wrote readable by others. Only regular files count and go: a folder or link that
/// merely carries such a name is left alone.
void prune_backups(const fs::path& dir, int dir_fd) {
  std::vector<std::string> names;
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename();
    std::error_code type_ec;
    if (is_timestamped_backup(name) && it->symlink_status(type_ec).type() == fs::file_type::regular)
      names.push_back(std::move(name));
  }
  if (ec) return;
  std::sort(names.begin(), names.end());
  const std::size_t gone = names.size() > kBackupsKept ? names.size() - kBackupsKept : 0;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i < gone) ::unlinkat(dir_fd, names[i].c_str(), 0);
    else ::fchmodat(dir_fd, names[i].c_str(), kBackupMode, 0);
  }
}

/// The last component of a name from the page; none for "", ".", ".." or a name with a NUL.
std::optional<std::string> last_component(std::string_view name) {
  if (name.find('\0') != std::string_view::npos) return std::nullopt;
  while (!name.empty() && name.back() == '/') name.remove_suffix(1);
  const auto slash = name.rfind('/');
  if (slash != std::string_view::npos) name.remove_prefix(slash + 1);
  if (name.empty() || name == "." || name == "..") return std::nullopt;
  return std::string(name);
}

}  // namespace

Outcome<StoreDir> backup_dir(const fs::path& data_dir) {
  const auto failed = [](const std::string& cause) { return Outcome<StoreDir>::fail("バックアップフォルダ作成失敗: " + cause); };
  auto data = open_created_dir(data_dir);
  if (!data.ok()) return failed(data.error());
  auto dir = open_private_dir(data.value().get(), "backups");
  if (!dir.ok()) return failed(dir.error());
  return StoreDir{data_dir / "backups", std::move(dir.value())};
}

Outcome<fs::path> write_config_backup(const fs::path& data_dir, std::string_view contents,
                                      std::chrono::system_clock::time_point now) {
  auto dir = backup_dir(data_dir);
  if (!dir.ok()) return Outcome<fs::path>::fail(dir.error());
  const int dir_fd = dir.value().fd.get();
  const std::string name = backup_name(now);
  if (auto failed = replace_file(dir_fd, name, contents)) return Outcome<fs::path>::fail("書き込み失敗: " + *failed);
  (void)replace_file(dir_fd, std::string(kLatest), contents);  // the time-stamped copy is what counts
  prune_backups(dir.value().path, dir_fd);
  return dir.value().path / name;
}

Outcome<fs::path> export_config_file(std::string_view name, std::string_view json, const Outcome<fs::path>& downloads) {
  if (!downloads.ok()) return Outcome<fs::path>::fail("ダウンロードフォルダが見つかりません: " + downloads.error());
  const auto component = last_component(name);
  if (!component) return Outcome<fs::path>::fail("ファイル名が正しくありません");
  // A leading dot does not start an extension: ".json" is a stem.
  const auto dot = component->rfind('.');
  std::string stem = dot == std::string::npos || dot == 0 ? *component : component->substr(0, dot);
  std::string extension = dot == std::string::npos || dot == 0 ? "json" : component->substr(dot + 1);
  if (!codec::is_valid_utf8(stem)) stem = "ormavel-settings";
  if (!codec::is_valid_utf8(extension)) extension = "json";

  auto folder = open_dir(downloads.value());
  if (!folder.ok()) return Outcome<fs::path>::fail("ダウンロードフォルダが見つかりません: " + folder.error());
  const auto unsaved = [](const std::string& cause) { return Outcome<fs::path>::fail("保存できません: " + cause); };
  // Written under a name of its own and then given the first free name without replacing
  // anything, so neither a file nor a link that appears at the name meanwhile is written through.
  auto temp = TempFile::create(folder.value().get(), ".ormavel-export-", ".part", kExportMode);
  if (!temp.ok()) return unsaved(temp.error());
  if (auto failed = write_all(temp.value().fd(), json)) return unsaved(*failed);
  auto written = publish_first_free(temp.value(), numbered_names(stem, "." + extension));
  if (!written.ok()) return unsaved(written.error());
  return downloads.value() / written.value();
}

}  // namespace ormavel::logs
