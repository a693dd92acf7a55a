#pragma once
// iTerm2 preferences made as property lists, for the arrangement reader's tests and fuzz seeds.
#include <plist/plist.h>

#include <cstdint>
#include <string>

namespace ormavel::logs::testing {

/// Preferences holding one arrangement, name: one window with one tab whose root view is root_view
/// (the result owns it).
inline plist_t prefs_with_arrangement(const char* name, plist_t root_view) {
  plist_t tab = plist_new_dict();
  plist_dict_set_item(tab, "Root", root_view);
  plist_t tabs = plist_new_array();
  plist_array_append_item(tabs, tab);
  plist_t window = plist_new_dict();
  plist_dict_set_item(window, "Tabs", tabs);
  plist_t windows = plist_new_array();
  plist_array_append_item(windows, window);
  plist_t arrangements = plist_new_dict();
  plist_dict_set_item(arrangements, name, windows);
  plist_t prefs = plist_new_dict();
  plist_dict_set_item(prefs, "Window Arrangements", arrangements);
  return prefs;
}

inline std::string as_xml(plist_t tree) {
  char* text = nullptr;
  uint32_t length = 0;
  plist_to_xml(tree, &text, &length);
  std::string xml(text, length);
  plist_to_xml_free(text);
  return xml;
}

inline std::string as_binary(plist_t tree) {
  char* bytes = nullptr;
  uint32_t length = 0;
  plist_to_bin(tree, &bytes, &length);
  std::string bin(bytes, length);
  plist_to_bin_free(bytes);
  return bin;
}

}  // namespace ormavel::logs::testing
