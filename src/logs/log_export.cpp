#include "logs/log_export.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <utility>
#include <vector>

#include "codec/utf8.h"
#include "logs/file_io.h"
#include "logs/log_clean.h"
#include "logs/private_files.h"
#include "logs/safe_name.h"

namespace ormavel::logs {
namespace fs = std::filesystem;
namespace {

constexpr std::size_t kHandOverSize = 64 * 1024;

/// A profile's folder, opened without following a link, and the names of its day files in order.
struct DayFiles {
  OwnedFd folder;
  std::vector<std::string> names;
};

Outcome<DayFiles> day_files(const fs::path& logs_root, std::string_view profile) {
  const auto missing = [](const std::string& cause) { return Outcome<DayFiles>::fail("記録が見つかりません: " + cause); };
  auto root = open_dir(logs_root);
  if (!root.ok()) return missing(root.error());
  auto folder = open_dir_at(root.value().get(), safe_name(profile));
  if (!folder.ok()) return missing(folder.error());
  // The listing gets a descriptor of its own, which closedir closes.
  const int listed = ::dup(folder.value().get());
  DIR* dir = listed < 0 ? nullptr : ::fdopendir(listed);
  if (!dir) {
    const int error = errno;
    if (listed >= 0) ::close(listed);
    return missing(errno_text(error));
  }
  DayFiles files{std::move(folder.value()), {}};
  while (const dirent* entry = ::readdir(dir))
    if (fs::path(entry->d_name).extension() == ".log") files.names.emplace_back(entry->d_name);
  ::closedir(dir);
  std::sort(files.names.begin(), files.names.end());  // day files are named YYYY-MM-DD
  return files;
}

Outcome<std::string> clean_days(const DayFiles& files, ExportSink& sink) {
  std::string pending;
  std::string last_day;
  bool any_section = false;
  for (const std::string& name : files.names) {
    std::string day = fs::path(name).stem().native();
    if (!codec::is_valid_utf8(day)) day.clear();
    DayCleaner cleaner((any_section ? "\n\n" : "") + day + "\n\n");
    // A day file is read even through a link: that only shows the user what they may read
    // anyway, and nothing is written there.
    const int fd = ::openat(files.folder.get(), name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return Outcome<std::string>::fail("記録を読めません: " + errno_text(errno));
    const OwnedFd file(fd);
    Failure handed;
    auto read = read_in_pieces(file.get(), [&](std::string_view piece) {
      if (handed) return;  // the sink failed: stop, rather than gather the rest in memory
      cleaner.add(piece, pending);
      if (pending.size() >= kHandOverSize) handed = sink.take(pending);
    });
    if (handed) return Outcome<std::string>::fail(*handed);
    if (read) return Outcome<std::string>::fail("記録を読めません: " + *read);
    cleaner.finish(pending);
    if (cleaner.wrote_anything()) {
      any_section = true;
      last_day = std::move(day);
    }
  }
  if (!any_section) return Outcome<std::string>::fail("書き出せる記録がありません");
  if (auto failed = sink.take(pending)) return Outcome<std::string>::fail(*failed);
  return last_day;
}

class StringSink : public ExportSink {
 public:
  Failure take(std::string& text) override {
    if (result.empty()) result.swap(text);
    else result.append(text);
    text.clear();
    return std::nullopt;
  }
  std::string result;
};

/// A hidden file beside the export that becomes the export only when it is complete, so a
/// crash never leaves a cut-off file under the export's name. The download folder is the
/// user's own choice of place: the file gets the mode the user's umask gives.
class PendingFile : public ExportSink {
 public:
  explicit PendingFile(TempFile file) : file_(std::move(file)) {}

  Failure take(std::string& text) override {
    auto failed = write_all(file_.fd(), text);
    text.clear();
    if (failed) return "保存できません: " + *failed;
    return std::nullopt;
  }

  /// Flushes the file and gives it the first name of names() that is free.
  Outcome<std::string> publish(const std::function<std::string(unsigned)>& names) { return publish_first_free(file_, names); }

 private:
  TempFile file_;
};

}  // namespace

Outcome<std::string> export_days(const fs::path& logs_root, std::string_view profile, ExportSink& sink) {
  auto files = day_files(logs_root, profile);
  if (!files.ok()) return Outcome<std::string>::fail(files.error());
  return clean_days(files.value(), sink);
}

Outcome<std::string> export_text(const fs::path& logs_root, std::string_view profile) {
  StringSink sink;
  auto written = export_days(logs_root, profile, sink);
  if (!written.ok()) return written;
  return std::move(sink.result);
}

Outcome<fs::path> export_file(const fs::path& logs_root, std::string_view profile, const Outcome<fs::path>& downloads) {
  auto files = day_files(logs_root, profile);
  if (!files.ok()) return Outcome<fs::path>::fail(files.error());
  if (!downloads.ok()) return Outcome<fs::path>::fail("ダウンロードフォルダが見つかりません: " + downloads.error());
  const auto unsaved = [](const std::string& cause) { return Outcome<fs::path>::fail("保存できません: " + cause); };
  auto folder = open_dir(downloads.value());
  if (!folder.ok()) return unsaved(folder.error());
  auto temp = TempFile::create(folder.value().get(), ".ormavel-export-", ".part", 0666);
  if (!temp.ok()) return unsaved(temp.error());
  PendingFile pending(std::move(temp.value()));
  auto last_day = clean_days(files.value(), pending);
  if (!last_day.ok()) return Outcome<fs::path>::fail(last_day.error());

  std::string day = last_day.value();
  std::erase(day, '-');
  const std::string stem = safe_name(profile) + "_ターミナルの記録_" + day;
  auto written = pending.publish(numbered_names(stem, ".txt"));
  if (!written.ok()) return unsaved(written.error());
  return downloads.value() / written.value();
}

}  // namespace ormavel::logs
