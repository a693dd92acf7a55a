/*
 * Fetches a model over HTTP into a locked part file, checks it and renames it into place.
 * download_model owns the loop: it vets each address, calls Download::request once per attempt and
 * acts on the returned Attempt. Within a request the head and chunk callbacks write to PartFile,
 * the running hash and the byte counts, and leave any early decision in outcome_. The hash and the
 * file must describe the same bytes at all times, so whatever truncates one also restarts the
 * other.
 */
#include "voice/model_download.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <algorithm>
#include <memory>
#include <regex>

#include "net/address_rules.h"
#include "net/http_client.h"
#include "voice/model_files.h"

namespace ormavel::voice::model {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kMaxRedirects = 5;
// An average below this over a whole window counts as a stall.
constexpr std::uint64_t kStallBytesPerSecond = 1024;

std::string errno_text(int error) { return std::strerror(error); }

/// The ".part" file, open and exclusively locked for as long as this download writes it.
class PartFile {
 public:
  // Opens without truncating, so bytes from an earlier broken download survive. flock waits until
  // any other holder lets go, so the constructor can block for as long as that download runs.
  explicit PartFile(const fs::path& path) : fd_(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644)) {
    if (fd_ < 0) error_ = errno_text(errno);
    else if (::flock(fd_, LOCK_EX) != 0) error_ = errno_text(errno);
  }
  ~PartFile() {
    if (fd_ >= 0) ::close(fd_);  // also lets go of the lock
  }
  PartFile(const PartFile&) = delete;
  PartFile& operator=(const PartFile&) = delete;

  // Has to be empty before any other method is used, since they all work on fd_.
  [[nodiscard]] const std::string& error() const { return error_; }
  // A failed fstat reads as 0, which makes the next request start from the beginning.
  [[nodiscard]] std::uint64_t size() const {
    struct stat st {};
    return ::fstat(fd_, &st) == 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
  }
  [[nodiscard]] bool truncate() { return ::ftruncate(fd_, 0) == 0 && ::lseek(fd_, 0, SEEK_SET) == 0; }
  [[nodiscard]] bool append(std::string_view bytes) {
    // A freshly opened file is positioned at its start, so without this seek a resumed download
    // would overwrite its own first part.
    if (::lseek(fd_, 0, SEEK_END) < 0) return false;
    while (!bytes.empty()) {
      const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      // write may take only some of the bytes; the loop goes on with the rest.
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
  }
  [[nodiscard]] bool sync() { return ::fsync(fd_) == 0; }
  /// Feeds what the file holds to the hasher (a resumed download's first part).
  [[nodiscard]] bool hash_into(Sha256& hash) {
    char buffer[1 << 16];
    for (off_t at = 0;;) {
      // pread works at its own offset and leaves the file position alone.
      const ssize_t n = ::pread(fd_, buffer, sizeof buffer, at);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return false;
      if (n == 0) return true;
      hash.update(std::string_view(buffer, static_cast<std::size_t>(n)));
      at += n;
    }
  }

 private:
  int fd_ = -1;
  std::string error_;
};

// The comparison is exact and the callers ask in lower case, so a name has to arrive in lower case
// to be found.
std::optional<std::string> header(const std::vector<net::HttpHeader>& headers, std::string_view name) {
  for (const auto& h : headers)
    if (h.name == name) return h.value;
  return std::nullopt;
}

std::optional<std::uint64_t> number(const std::string& text) {
  // 19 digits fit in 64 bits, so stoull cannot overflow and throw on what a server sends.
  if (text.empty() || text.size() > 19 || text.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
  return std::stoull(text);
}

/// True when "bytes START-END/TOTAL" continues the file at `offset` up to the model's end.
bool range_fits(const std::optional<std::string>& content_range, std::uint64_t offset, std::uint64_t size) {
  static const std::regex form(R"(bytes (\d+)-(\d+)/(\d+))");
  std::smatch m;
  if (!content_range || !std::regex_match(*content_range, m, form)) return false;
  // With offset 150000 and size 300000 only "bytes 150000-299999/300000" fits. A number that could
  // not be read is an empty optional and equals nothing.
  return number(m[1]) == offset && number(m[2]) == size - 1 && number(m[3]) == size;
}

/// Too little moved over the last window of time: the transfer counts as broken.
class StallWatch {
 public:
  explicit StallWatch(std::chrono::milliseconds window) : window_(window) {}
  void moved(std::uint64_t bytes) { moved_ += bytes; }
  // Judges one window at a time: a 3 s window needs at least 3072 bytes. Starting the count again
  // after each good window keeps a fast beginning from hiding a later standstill.
  [[nodiscard]] bool stalled() {
    const auto now = Clock::now();
    if (now - since_ < window_) return false;
    const auto seconds = std::chrono::duration<double>(now - since_).count();
    // The result is remembered, so that request can tell a stall from other failures once the
    // transfer has ended.
    if (static_cast<double>(moved_) < kStallBytesPerSecond * seconds) return stalled_ = true;
    since_ = now;
    moved_ = 0;
    return false;
  }
  [[nodiscard]] bool was_stalled() const { return stalled_; }

 private:
  std::chrono::milliseconds window_;
  Clock::time_point since_ = Clock::now();
  std::uint64_t moved_ = 0;
  bool stalled_ = false;
};

/// One request's outcome: done, failed with a message, or to be asked again (a redirect, or from
/// the start after a range that did not fit).
struct Attempt {
  enum class Next { done, failed, redirect, start_over } next = Next::failed;
  std::string message;
  std::string location;
  bool discard_part = false;  ///< what it holds is not the model
};

// The state of one download_model call across its attempts. It holds references, so settings,
// spec, part, path and hooks must outlive it. request resets the offset, hash and outcome, while
// last_percent_ carries over so that progress does not fall back after a restart.
class Download {
 public:
  Download(const VoiceSettings& settings, const VoiceModelSpec& spec, PartFile& part, const fs::path& part_path,
           const DownloadHooks& hooks)
      : settings_(settings), spec_(spec), part_(part), part_path_(part_path), hooks_(hooks) {}

  Attempt request(const std::string& url, bool resume) {
    // "done" here means that no callback has decided otherwise yet.
    outcome_ = {Attempt::Next::done, {}, {}};
    offset_ = resume ? part_.size() : 0;
    // A part file of full size or more leaves nothing to ask for, so it is fetched again from the
    // start.
    if (offset_ >= spec_.size) offset_ = 0;
    if (offset_ == 0 && !part_.truncate()) return failed("保存失敗: " + errno_text(errno));
    hash_ = std::make_unique<Sha256>();
    // The digest covers the whole file, so the bytes already on disk go in before the new ones.
    if (offset_ > 0 && !part_.hash_into(*hash_)) return failed("保存失敗: " + errno_text(errno));

    net::HttpRequest req;
    req.url = url;
    req.connect_limit = std::chrono::seconds(30);
    // The expected size also bounds the body; a resumed request needs less than that.
    req.body_cap = spec_.size;
    if (offset_ > 0) req.headers.push_back({"Range", "bytes=" + std::to_string(offset_) + "-"});
    req.on_head = [this](long status, const std::vector<net::HttpHeader>& headers) { return on_head(status, headers); };
    req.on_chunk = [this](std::string_view bytes) { return on_chunk(bytes); };
    StallWatch stall(settings_.stall_window);
    // Points at a local, so it is valid only while net::perform runs the callbacks.
    stall_ = &stall;
    // Called during the transfer, so a server that sends nothing at all can still be given up on.
    req.should_stop = [this] { return (hooks_.stopping && hooks_.stopping()) || stall_->stalled(); };

    const auto outcome = net::perform(req);
    // Comes before the look at perform's own result, which would otherwise hide the more exact
    // reason a callback gave for stopping.
    if (outcome_.next != Attempt::Next::done) return outcome_;  // decided from the head or a chunk
    if (const auto* failure = std::get_if<net::HttpFailure>(&outcome)) {
      if (stall.was_stalled()) return failed("ダウンロード読み取り失敗: under 1 KB/s for " + seconds_text());
      if (failure->kind == net::HttpFailure::Kind::connect) return failed("ダウンロード接続に失敗: " + failure->message);
      return failed("ダウンロード読み取り失敗: " + failure->message);
    }
    const auto& response = std::get<net::HttpResponse>(outcome);
    if (response.body_failure) return failed("ダウンロード読み取り失敗: " + *response.body_failure);
    // The bytes are forced to disk before the later rename, so the final name does not point at
    // data that a power cut could lose.
    if (!part_.sync()) return failed("保存失敗: " + errno_text(errno));
    return finish();
  }

 private:
  Attempt failed(std::string message) { return {Attempt::Next::failed, std::move(message), {}}; }
  // Unlike failed, this marks the part file for deletion, since resuming from wrong bytes could
  // not end in the right hash.
  Attempt invalid() { return {Attempt::Next::failed, kInvalidContent, {}, true}; }

  std::string seconds_text() const {
    return std::to_string(std::chrono::duration_cast<std::chrono::seconds>(settings_.stall_window).count()) + " s";
  }

  // Records the decision and returns false, which the callbacks pass on to end the transfer.
  bool stop_with(Attempt attempt) {
    outcome_ = std::move(attempt);
    return false;
  }

  bool on_head(long status, const std::vector<net::HttpHeader>& headers) {
    // A 3xx status without a location falls through and is reported as a failure by the next
    // check.
    if (status >= 300 && status < 400 && header(headers, "location"))
      return stop_with({Attempt::Next::redirect, {}, *header(headers, "location")});
    if (status < 200 || status > 299) return stop_with(failed("ダウンロード失敗: " + net::status_text(status)));
    // Appending bytes from another position would spoil the file, so nothing of such a reply is
    // written. This holds for an unrequested 206 too, which must then cover the whole file.
    if (status == 206 && !range_fits(header(headers, "content-range"), offset_, spec_.size))
      return stop_with({Attempt::Next::start_over, {}, {}});
    if (status != 206 && offset_ > 0) {
      // The server ignored the range: the whole file comes again.
      offset_ = 0;
      // The old hash already contains the first part, so it has to go together with the file's
      // contents.
      hash_ = std::make_unique<Sha256>();
      if (!part_.truncate()) return stop_with(failed("保存失敗: " + errno_text(errno)));
    }
    const auto length = header(headers, "content-length");
    const auto announced = length ? number(*length) : std::nullopt;
    // offset_ is below spec_.size at this point, so the subtraction cannot wrap.
    if (announced && *announced > spec_.size - offset_) return stop_with(failed(kInvalidContent));  // kept: not yet written
    // 0 stands for an unknown length, and on_chunk then reports no percentages.
    total_ = announced ? offset_ + *announced : 0;
    received_ = offset_;
    return true;
  }

  bool on_chunk(std::string_view bytes) {
    // Checked before writing, so the part file does not grow past the expected size.
    if (received_ + bytes.size() > spec_.size) return stop_with(invalid());
    if (!part_.append(bytes)) return stop_with(failed("保存失敗: " + errno_text(errno)));
    // Hashed only after the write succeeded, to keep digest and file in step.
    hash_->update(bytes);
    received_ += bytes.size();
    stall_->moved(bytes.size());
    if (total_ > 0) {
      // The resumed part counts as received: 150000 bytes on disk plus 3000 new ones of 300000
      // give 51. 99 is the ceiling because 100 is kept for the moment the file is in place.
      const int percent = static_cast<int>(std::min<std::uint64_t>(received_ * 100 / total_, 99));
      // Many chunks share one percentage; only a rise is reported, and 0 is not reported at all.
      if (percent > last_percent_) {
        last_percent_ = percent;
        if (hooks_.progress) hooks_.progress(percent);
      }
    }
    return true;
  }

  Attempt finish() {
    const auto size = part_.size();
    const std::string digest = hash_->finish();
    // All four checks must pass. Any mismatch is final for this file, so it is thrown away rather
    // than resumed.
    if (size != spec_.size || size < spec_.min_bytes || digest != spec_.sha256 || !starts_with_magic()) return invalid();
    return {Attempt::Next::done, {}, {}};
  }

  bool starts_with_magic() const;

  const VoiceSettings& settings_;
  const VoiceModelSpec& spec_;
  PartFile& part_;
  const fs::path& part_path_;
  const DownloadHooks& hooks_;
  std::unique_ptr<Sha256> hash_;
  StallWatch* stall_ = nullptr;
  std::uint64_t offset_ = 0;
  std::uint64_t total_ = 0;
  std::uint64_t received_ = 0;
  int last_percent_ = 0;
  Attempt outcome_{Attempt::Next::done, {}, {}};
};

bool Download::starts_with_magic() const {
  char magic[4] = {};
  const int fd = ::open(part_path_.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  // A file shorter than four bytes gives a short read and fails.
  const bool ok = ::pread(fd, magic, 4, 0) == 4 && std::memcmp(magic, "lmgg", 4) == 0;
  ::close(fd);
  return ok;
}

/// The address a redirect names, made absolute against the one that sent it.
std::string resolve(const std::string& from, const std::string& location) {
  if (location.find("://") != std::string::npos) return location;
  const auto scheme_end = from.find("://");
  // The 3 skips the "://", so the slash found is the one that begins the path.
  const auto path_start = scheme_end == std::string::npos ? std::string::npos : from.find('/', scheme_end + 3);
  // Scheme, host and port are kept, so a location that begins with a slash replaces only the path.
  const std::string origin = path_start == std::string::npos ? from : from.substr(0, path_start);
  return location.starts_with("/") ? origin + location : origin + "/" + location;
}

std::optional<std::string> refuse_address(const VoiceSettings& settings, const std::string& url) {
  // The setting swaps the https rule for net::refuse_unless_private; it does not switch the
  // address check off.
  if (settings.allow_loopback_http) return net::refuse_unless_private(url);
  if (!url.starts_with("https://")) return "only https addresses are used: " + url;
  return std::nullopt;
}

// The rename is an entry in the folder, so the folder itself has to be synced for the new name to
// outlast a power cut.
bool sync_folder(const fs::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

}  // namespace

std::optional<std::string> download_model(const VoiceSettings& settings, const VoiceModelSpec& spec,
                                          const fs::path& path, const DownloadHooks& hooks) {
  std::error_code error;
  fs::create_directories(path.parent_path(), error);
  if (error) return "フォルダ作成失敗: " + error.message();
  const fs::path part_file = part_path(path);
  // The lock is held until this function returns, which covers the checks and the rename as well
  // as the transfer.
  PartFile part(part_file);
  if (!part.error().empty()) return "保存失敗: " + part.error();
  // Another program's download may have finished while this one waited for the lock.
  if (fs::exists(path, error)) return std::nullopt;

  Download download(settings, spec, part, part_file, hooks);
  std::string url = spec.url;
  bool resume = true;
  // Redirects and restarts are counted apart, so each has its own limit. continue goes round this
  // loop, while break leaves only the switch and reaches the break below it.
  for (int redirects = 0, restarts = 0;;) {
    // Inside the loop, so a redirect's target is checked like the first address.
    if (const auto refused = refuse_address(settings, url)) return "ダウンロード接続に失敗: " + *refused;
    Attempt attempt = download.request(url, resume);
    switch (attempt.next) {
      case Attempt::Next::done:
        break;
      case Attempt::Next::failed:
        // Kept only when it holds something to resume from.
        if (attempt.discard_part || part.size() == 0) fs::remove(part_file, error);
        return attempt.message;
      case Attempt::Next::redirect:
        // Five redirects are followed; the sixth fails. The part file stays for a later try.
        if (++redirects > kMaxRedirects) return "ダウンロード失敗: too many redirects";
        url = resolve(url, attempt.location);
        // resume is unchanged, so the new address is asked for the same remaining range.
        continue;
      case Attempt::Next::start_over:
        if (++restarts > 1) return "ダウンロード読み取り失敗: the server's range did not fit";
        // Asks without a range and empties the part file. One such restart is allowed, so a server
        // that keeps sending misfitting ranges cannot hold the loop.
        resume = false;
        continue;
    }
    break;
  }
  // Reached only after finish accepted the file, so an incomplete model does not appear under the
  // final name.
  fs::rename(part_file, path, error);
  if (error) return "保存失敗: " + error.message();
  // The result is ignored because the model is already in place and usable.
  sync_folder(path.parent_path());
  if (hooks.progress) hooks.progress(100);
  return std::nullopt;
}

}  // namespace ormavel::voice::model
