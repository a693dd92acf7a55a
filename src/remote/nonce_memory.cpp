#include "remote/nonce_memory.h"

#include "codec/utf8.h"

namespace ormavel::remote {

bool NonceMemory::first_use(std::string_view nonce) {
  std::lock_guard lock(mutex_);
  const std::string key(nonce);
  if (current_.contains(key) || previous_.contains(key)) return false;
  if (current_.size() >= per_set_) {
    previous_ = std::move(current_);
    current_.clear();
  }
  current_.insert(key);
  return true;
}

std::string_view nonce_of(std::string_view sealed) { return codec::trim_white_space(sealed).substr(0, 16); }

}  // namespace ormavel::remote
