// Any bytes as iTerm2's preferences file, read as XML or as a binary property list: the reader
// never crashes, and what it gives is empty or JSON text nested no deeper than the cap. Besides raw bytes, an input may
// overwrite part of a sound file of each kind, so that short runs reach past the headers.
#include <plist/plist.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "logs/iterm_arrangements.h"
#include "logs/testing/plist_prefs.h"

namespace {

struct SoundFiles {
  std::string binary;
  std::string xml;
};

SoundFiles sound_files() {
  plist_t session = plist_new_dict();
  plist_dict_set_item(session, "Working Directory", plist_new_string("/srv/作業"));
  plist_dict_set_item(session, "Bookmark", plist_new_data("\x00\x01", 2));
  plist_dict_set_item(session, "Saved", plist_new_date(1, 0));
  plist_dict_set_item(session, "Columns", plist_new_uint(80));
  plist_dict_set_item(session, "Scale", plist_new_real(1.5));
  plist_t view = plist_new_dict();
  plist_dict_set_item(view, "frame", plist_new_string("{{0, 0}, {8, 6}}"));
  plist_dict_set_item(view, "Session", session);
  plist_t subviews = plist_new_array();
  plist_array_append_item(subviews, view);
  plist_t root = plist_new_dict();
  plist_dict_set_item(root, "View Type", plist_new_string("Splitter"));
  plist_dict_set_item(root, "isVertical", plist_new_bool(1));
  plist_dict_set_item(root, "Subviews", subviews);
  plist_t prefs = ormavel::logs::testing::prefs_with_arrangement("A", root);
  SoundFiles files{ormavel::logs::testing::as_binary(prefs), ormavel::logs::testing::as_xml(prefs)};
  plist_free(prefs);
  return files;
}

/// The most containers a value lies within (0 for a value that is no container).
int depth(const nlohmann::json& value) {
  int deepest = 0;
  if (value.is_structured())
    for (const auto& item : value) deepest = std::max(deepest, depth(item) + 1);
  return deepest;
}

void check(std::string_view bytes) {
  const auto json = ormavel::logs::iterm_arrangements_json(bytes);
  if (!json.ok() || json.value().empty()) return;
  if (!nlohmann::json::accept(json.value())) std::abort();
  // The arrangements sit one level below the file's root dictionary.
  if (depth(nlohmann::json::parse(json.value())) + 1 > ormavel::logs::iterm_max_depth) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const SoundFiles files = sound_files();
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  check(bytes);
  // The first two bytes place the rest over each sound file.
  if (size < 2) return 0;
  for (std::string file : {files.binary, files.xml}) {
    const std::size_t at = (data[0] << 8 | data[1]) % file.size();
    file.replace(at, std::min(size - 2, file.size() - at), bytes.substr(2));
    check(file);
  }
  return 0;
}
