/*
 * Remembers nonces in two sets and mirrors them in a file of one nonce a line. A new nonce is
 * appended to the file; when the current set is full it becomes the previous one and the file is
 * written afresh. Loading replays the file's lines through the same insert, so a restart ends up
 * with the same bound.
 */
#include "remote/nonce_memory.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "codec/utf8.h"
#include "remote/identity.h"

namespace ormavel::remote {
namespace {

constexpr std::size_t kNonceChars = 16;

bool is_nonce(std::string_view line) {
  return line.size() == kNonceChars && std::all_of(line.begin(), line.end(), [](char c) {
           return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
         });
}

/// The file's text when it is a regular file of sensible size; links are not followed.
std::string read_regular(const std::filesystem::path& file, std::size_t limit) {
  base::OwnedFd fd(::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  struct stat info {};
  if (!fd || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) return {};
  const auto size = static_cast<std::size_t>(info.st_size);
  // Only the newest lines count, as many as the memory holds.
  const std::size_t skip = size > limit ? size - limit : 0;
  std::string text(size - skip, '\0');
  std::size_t got = 0;
  while (got < text.size()) {
    const ssize_t n = ::pread(fd.get(), text.data() + got, text.size() - got, static_cast<off_t>(skip + got));
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  text.resize(got);
  return text;
}

}  // namespace

NonceMemory::NonceMemory(std::filesystem::path file, std::size_t per_set) : per_set_(per_set), file_(std::move(file)) {
  // Two full sets at 17 bytes a line: with per_set 4 that is 2 * 4 * 17 = 136 bytes.
  const std::string text = read_regular(*file_, 2 * per_set_ * (kNonceChars + 1));
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string_view line(text.data() + start, end - start);
    if (is_nonce(line)) insert(std::string(line));
    start = end + 1;
  }
  rewrite();
}

bool NonceMemory::first_use(std::string_view nonce) {
  // Held over both the lookup and the insert, so of two threads bringing the same nonce one alone
  // gets true.
  std::lock_guard lock(mutex_);
  const std::string key(nonce);
  if (current_.contains(key) || previous_.contains(key)) return false;
  if (insert(key)) {
    if (file_) rewrite();
  } else if (appender_) {
    const std::string line = key + '\n';
    std::ignore = ::write(appender_.get(), line.data(), line.size());
  }
  return true;
}

bool NonceMemory::insert(const std::string& nonce) {
  bool turned = false;
  if (current_.size() >= per_set_) {
    previous_ = std::move(current_);
    // A moved-from set has an unspecified content, so it is emptied explicitly.
    current_.clear();
    turned = true;
  }
  current_.insert(nonce);
  return turned;
}

void NonceMemory::rewrite() {
  std::string text;
  text.reserve((previous_.size() + current_.size()) * (kNonceChars + 1));
  // The previous set goes first: loading fills and turns the sets in line order, so the older
  // nonces are again the first to be forgotten.
  for (const auto* set : {&previous_, &current_}) {
    for (const auto& nonce : *set) text.append(nonce).push_back('\n');
  }
  appender_.reset();
  if (identity::write_private_file(*file_, text)) return;  // not kept: this run still remembers
  appender_.reset(::open(file_->c_str(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC));
}

// Trimmed first, so the same text with other white space around it gives the same nonce.
std::string_view nonce_of(std::string_view sealed) { return codec::trim_white_space(sealed).substr(0, 16); }

}  // namespace ormavel::remote
