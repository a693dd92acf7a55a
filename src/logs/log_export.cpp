#include "logs/log_export.h"

#include <fcntl.h>
#include <stdio.h>  // renameat2

#include <algorithm>
#include <cerrno>
#include <random>
#include <system_error>
#include <utility>
#include <vector>

#include "codec/utf8.h"
#include "logs/file_io.h"
#include "logs/log_clean.h"
#include "logs/safe_name.h"

namespace ormavel::logs {
namespace fs = std::filesystem;
namespace {

constexpr std::size_t kHandOverSize = 64 * 1024;

Outcome<std::vector<fs::path>> day_files(const fs::path& logs_root, std::string_view profile) {
  std::vector<fs::path> files;
  std::error_code ec;
  fs::directory_iterator it(logs_root / safe_name(profile), ec);
  if (ec) return Outcome<std::vector<fs::path>>::fail("記録が見つかりません: " + ec.message());
  for (fs::directory_iterator end; it != end; it.increment(ec)) {
    if (ec) break;
    if (it->path().extension() == ".log") files.push_back(it->path());
  }
  std::sort(files.begin(), files.end());  // file-name order: day files are named YYYY-MM-DD
  return files;
}

Outcome<std::string> clean_days(const std::vector<fs::path>& files, ExportSink& sink) {
  std::string pending;
  std::string last_day;
  bool any_section = false;
  for (const fs::path& file : files) {
    std::string day = file.stem().native();
    if (!codec::is_valid_utf8(day)) day.clear();
    DayCleaner cleaner((any_section ? "\n\n" : "") + day + "\n\n");
    Failure handed;
    auto read = read_in_pieces(file, [&](std::string_view piece) {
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
/// crash never leaves a cut-off file under the export's name.
class PendingFile : public ExportSink {
 public:
  static Outcome<PendingFile> create(const fs::path& dir) {
    std::random_device random;
    for (;;) {
      fs::path path = dir / (".ormavel-export-" + std::to_string(random()) + ".part");
      const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      if (fd >= 0) return PendingFile(std::move(path), OwnedFd(fd));
      if (errno != EEXIST) return Outcome<PendingFile>::fail(errno_text(errno));
    }
  }
  PendingFile(PendingFile&& other) noexcept : path_(std::exchange(other.path_, {})), fd_(std::move(other.fd_)) {}
  PendingFile& operator=(PendingFile&&) = delete;
  ~PendingFile() {
    std::error_code ec;
    if (!path_.empty()) fs::remove(path_, ec);
  }

  Failure take(std::string& text) override {
    auto failed = write_all(fd_.get(), text);
    text.clear();
    if (failed) return "保存できません: " + *failed;
    return std::nullopt;
  }

  /// Flushes the file and gives it the first name of names() that is free.
  template <typename Names>
  Outcome<fs::path> publish(Names names) {
    if (auto failed = flush_to_disk(fd_.get())) return Outcome<fs::path>::fail(*failed);
    for (unsigned n = 1;; ++n) {
      const fs::path target = path_.parent_path() / names(n);
      // RENAME_NOREPLACE: a file that appeared meanwhile is never overwritten.
      if (::renameat2(AT_FDCWD, path_.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) {
        path_.clear();
        return target;
      }
      if (errno != EEXIST) return Outcome<fs::path>::fail(errno_text(errno));
    }
  }

 private:
  PendingFile(fs::path path, OwnedFd fd) : path_(std::move(path)), fd_(std::move(fd)) {}
  fs::path path_;
  OwnedFd fd_;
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
  auto pending = PendingFile::create(downloads.value());
  if (!pending.ok()) return Outcome<fs::path>::fail("保存できません: " + pending.error());
  auto last_day = clean_days(files.value(), pending.value());
  if (!last_day.ok()) return Outcome<fs::path>::fail(last_day.error());

  std::string day = last_day.value();
  std::erase(day, '-');
  const std::string stem = safe_name(profile) + "_ターミナルの記録_" + day;
  auto written = pending.value().publish(
      [&](unsigned n) { return n == 1 ? stem + ".txt" : stem + " (" + std::to_string(n) + ").txt"; });
  if (!written.ok()) return Outcome<fs::path>::fail("保存できません: " + written.error());
  return written;
}

}  // namespace ormavel::logs
