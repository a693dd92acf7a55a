/*
 * Converts the "Window Arrangements" entry of a preferences property list to a single line of
 * JSON. read_iterm_arrangements loads the file and passes its bytes to iterm_arrangements_json,
 * which checks size and bounds, parses, and walks the tree with to_json. An empty string stands
 * for nothing to show, such as an absent, oversized or unparsable file; failures are kept for a
 * null home and for text that JSON cannot encode.
 */
#include "logs/iterm_arrangements.h"

#include <fcntl.h>
#include <plist/plist.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <span>

#include "codec/base64.h"
#include "logs/plist_bounds.h"

namespace ormavel::logs {
namespace {

// Keeps the file's order of keys, so arrangements are listed as the file lists them.
using Json = nlohmann::ordered_json;

// plist_t is a void pointer, so the tree can sit in a unique_ptr to void. Only the root is owned
// this way; nodes taken from it are borrowed and must not be freed.
struct PlistFree {
  void operator()(plist_t node) const { plist_free(node); }
};
using PlistTree = std::unique_ptr<void, PlistFree>;

/// Property-list dates count seconds from 2001-01-01T00:00:00Z.
constexpr std::time_t reference_date = 978'307'200;

std::string iso_date(plist_t node) {
  int32_t sec = 0;
  int32_t usec = 0;
  plist_get_date_val(node, &sec, &usec);
  // A stored value of 86400 gives 2001-01-02T00:00:00Z, and negative values give earlier dates.
  // The microseconds are dropped.
  const std::time_t when = reference_date + sec;
  std::tm utc{};
  gmtime_r(&when, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

std::string text_of(const char* text) { return text ? text : ""; }

/// The node as JSON; its depth was checked before the file was parsed.
Json to_json(plist_t node) {
  switch (plist_get_node_type(node)) {
    case PLIST_DICT: {
      Json object = Json::object();
      plist_dict_iter it = nullptr;
      plist_dict_new_iter(node, &it);
      for (;;) {
        char* key = nullptr;
        plist_t value = nullptr;
        plist_dict_next_item(node, it, &key, &value);
        // A null value marks the end of the dictionary. The key is allocated for the caller on
        // each step and has to be freed, while the value still belongs to the tree.
        if (!value) {
          free(key);
          break;
        }
        object[text_of(key)] = to_json(value);
        free(key);
      }
      free(it);
      return object;
    }
    case PLIST_ARRAY: {
      Json array = Json::array();
      const uint32_t size = plist_array_get_size(node);
      for (uint32_t i = 0; i < size; ++i) array.push_back(to_json(plist_array_get_item(node, i)));
      return array;
    }
    case PLIST_STRING:
    case PLIST_KEY: {
      uint64_t length = 0;
      const char* text = plist_get_string_ptr(node, &length);
      // Built with the explicit length, so a NUL inside the string does not cut it short.
      return Json(text ? std::string(text, length) : std::string());
    }
    case PLIST_BOOLEAN: {
      uint8_t value = 0;
      plist_get_bool_val(node, &value);
      return Json(value != 0);
    }
    case PLIST_UINT: {
      // Negative integers are kept in two's complement.
      uint64_t value = 0;
      plist_get_uint_val(node, &value);
      // For example 18446744073709551615 becomes -1, while 9223372036854775807 still fits and
      // stays unsigned.
      if (value > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return Json(static_cast<int64_t>(value));
      return Json(value);
    }
    case PLIST_UID: {
      uint64_t value = 0;
      plist_get_uid_val(node, &value);
      return Json(value);
    }
    case PLIST_REAL: {
      double value = 0;
      plist_get_real_val(node, &value);
      // JSON has no notation for NaN or infinity, so they become null.
      return std::isfinite(value) ? Json(value) : Json(nullptr);
    }
    case PLIST_DATA: {
      uint64_t length = 0;
      const char* bytes = plist_get_data_ptr(node, &length);
      if (!bytes) return Json("");
      return Json(codec::base64_encode(std::span(reinterpret_cast<const uint8_t*>(bytes), length)));
    }
    case PLIST_DATE:
      return Json(iso_date(node));
    default:
      return Json(nullptr);
  }
}

/// The json library's description without its "[json.exception...] " prefix.
std::string plain_reason(const std::string& what) {
  const auto end = what.find("] ");
  // The 2 skips the bracket and the space, so "[json.exception.type_error.316] invalid" becomes
  // "invalid".
  return end == std::string::npos ? what : what.substr(end + 2);
}

}  // namespace

Outcome<std::string> iterm_arrangements_json(std::string_view plist_bytes) {
  if (plist_bytes.empty() || plist_bytes.size() > iterm_max_file_bytes) return std::string();
  if (!plist_within_bounds(plist_bytes, iterm_max_depth, iterm_max_nodes)) return std::string();
  plist_t parsed = nullptr;
  plist_from_memory(plist_bytes.data(), static_cast<uint32_t>(plist_bytes.size()), &parsed);
  const PlistTree root(parsed);
  // The depth is measured again on the tree the parser actually built, since to_json recurses once
  // per level and relies on this limit for its stack use.
  if (!root || plist_get_node_type(root.get()) != PLIST_DICT || !plist_tree_within_depth(root.get(), iterm_max_depth))
    return std::string();
  plist_t value = plist_dict_get_item(root.get(), "Window Arrangements");
  if (!value) return std::string();
  try {
    // dump throws a type_error when a key or string is not valid UTF-8. Binary data cannot cause
    // this because it is already base64 text.
    return to_json(value).dump() + "\n";
  } catch (const nlohmann::json::type_error& error) {
    return Outcome<std::string>::fail("JSON デコード失敗: " + plain_reason(error.what()));
  }
}

Outcome<std::string> read_iterm_arrangements(const char* home) {
  if (!home) return Outcome<std::string>::fail("HOME が取得できません");
  const std::string path = std::string(home) + "/Library/Preferences/com.googlecode.iterm2.plist";
  // Not blocking on a pipe that stands in the file's place; only a regular file is read.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  // A file that cannot be opened is treated like one without arrangements, not as an error.
  if (fd < 0) return std::string();
  struct stat st {};
  std::string bytes;
  // The check uses the open descriptor and not the path, so the file examined is the one that is
  // read.
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<std::uintmax_t>(st.st_size) <= iterm_max_file_bytes) {
    // One byte past the size, so a file that grew meanwhile is seen to be larger.
    bytes.resize(static_cast<std::size_t>(st.st_size) + 1);
    std::size_t filled = 0;
    while (filled < bytes.size()) {
      const ssize_t n = ::read(fd, bytes.data() + filled, bytes.size() - filled);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      filled += static_cast<std::size_t>(n);
    }
    // For a size of 100 the buffer holds 101 bytes: 100 read bytes are kept, but a full 101 means
    // the file grew and the content may be cut off, so it is dropped. Empty bytes then yield an
    // empty result.
    bytes.resize(filled == bytes.size() ? 0 : filled);
  }
  ::close(fd);
  return iterm_arrangements_json(bytes);
}

}  // namespace ormavel::logs
