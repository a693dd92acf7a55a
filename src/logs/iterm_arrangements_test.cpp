/*
 * Feeds the reader property lists from three sources: trees built with libplist and serialised as
 * XML or binary, binary files assembled object by object, and XML written as text. Some tests go
 * through a file under a temporary home, others hand the bytes straight to
 * iterm_arrangements_json. The assembled files reach shapes a tree does not give, such as cycles
 * and shared objects. Unusable files must give an ok outcome with empty text; a failure is
 * expected just for ill-formed UTF-8 and a null home.
 */
#include "logs/iterm_arrangements.h"

#include <gtest/gtest.h>
#include <plist/plist.h>
#include <sys/stat.h>

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "logs/plist_bounds.h"
#include "logs/testing/fixtures.h"
#include "logs/testing/plist_prefs.h"

namespace ormavel::logs {
namespace {

namespace fs = std::filesystem;
using testing::as_binary;
using testing::as_xml;
using testing::TempDir;
using testing::write_file;

const char* const kPrefs = "Library/Preferences/com.googlecode.iterm2.plist";

// Lets a unique_ptr own a tree by its root. plist_free releases the children too, so a node
// already put into a container must not get an owner of its own.
struct PlistFree {
  void operator()(plist_t node) const { plist_free(node); }
};
using Tree = std::unique_ptr<void, PlistFree>;

/// A preferences tree with one arrangement holding a text, a data, a date and numbers.
Tree prefs_tree() {
  // Each node passes to the container it is set in, which leaves the root as the one node to free.
  plist_t view = plist_new_dict();
  plist_dict_set_item(view, "View Type", plist_new_string("Splitter"));
  plist_dict_set_item(view, "isVertical", plist_new_bool(1));
  plist_dict_set_item(view, "frame", plist_new_string("{{0, 0}, {800, 600}}"));
  plist_t session = plist_new_dict();
  plist_dict_set_item(session, "Working Directory", plist_new_string("/home/ユーザー/作業"));
  // The length is given because the data starts with a NUL. Its bits 00000000 11111111 00010000,
  // regrouped by six, are the base64 text AP8Q.
  plist_dict_set_item(session, "Bookmark", plist_new_data("\x00\xff\x10", 3));
  // Property list dates count from 2001-01-01 UTC, so 86,400 seconds is one day later:
  // 2001-01-02T00:00:00Z.
  plist_dict_set_item(session, "Saved", plist_new_date(86'400, 0));
  plist_dict_set_item(session, "Columns", plist_new_uint(80));
  plist_dict_set_item(session, "Scale", plist_new_real(1.5));
  plist_dict_set_item(view, "Session", session);
  plist_t root = testing::prefs_with_arrangement("作業 one", view);
  // A sibling of the arrangements, absent from kExpected: the output holds the value of one key,
  // not the whole file.
  plist_dict_set_item(root, "Other Setting", plist_new_bool(0));
  return Tree(root);
}

// The additional braces after the name and after Tabs make arrays of one object each.
// nlohmann::json sorts its keys, so comparing with this value says nothing about their order.
const nlohmann::json kExpected = {
    {"作業 one",
     {{{"Tabs",
        {{{"Root",
           {{"View Type", "Splitter"},
            {"isVertical", true},
            {"frame", "{{0, 0}, {800, 600}}"},
            {"Session",
             {{"Working Directory", "/home/ユーザー/作業"},
              {"Bookmark", "AP8Q"},
              {"Saved", "2001-01-02T00:00:00Z"},
              {"Columns", 80},
              {"Scale", 1.5}}}}}}}}}}}};

/// A binary property list written byte by byte: objects in order (object 0 on top), references
/// of 2 bytes, offsets of 4.
std::string bplist(const std::vector<std::string>& objects) {
  // The header takes 8 bytes, so the first object's offset in the table is 8.
  std::string out = "bplist00";
  std::string table;
  // Writes the most significant byte first, as the format wants: be(8, 4) gives 00 00 00 08.
  auto be = [](std::uint64_t value, int width) {
    std::string bytes;
    for (int i = width - 1; i >= 0; --i) bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    return bytes;
  };
  for (const auto& object : objects) {
    // The offset has to be noted before the object is appended, while out still ends where the
    // object will begin.
    table += be(out.size(), 4);
    out += object;
  }
  const std::size_t table_at = out.size();
  // The trailer is 32 bytes: six zeros, the widths of an offset and a reference, then the object
  // count, the top object's index and the table's offset in 8 bytes each.
  return out + table + std::string(6, '\0') + be(4, 1) + be(2, 1) + be(objects.size(), 8) + be(0, 8) + be(table_at, 8);
}
/// A reference to object n.
std::string ref(int n) { return {static_cast<char>(n >> 8), static_cast<char>(n & 0xFF)}; }
/// An ASCII text; from 15 bytes on its length follows as a one-byte integer object.
std::string ascii(std::string_view text) {
  if (text.size() < 15) return static_cast<char>(0x50 | text.size()) + std::string(text);
  // A low nibble of 15 means that the length follows. "Window Arrangements" has 19 bytes and so
  // begins 5F 10 13, while "a" takes the short form 51 61.
  return std::string("\x5F\x10") + static_cast<char>(text.size()) + std::string(text);
}
/// A dictionary or array of up to 14 entries.
std::string dict(const std::string& refs) { return static_cast<char>(0xD0 | (refs.size() / 4)) + refs; }
// The low nibble counts references of two bytes each: two references to object 5 become A2 00 05
// 00 05.
std::string array(const std::string& refs) { return static_cast<char>(0xA0 | (refs.size() / 2)) + refs; }
/// The top dictionary {"Window Arrangements": object 2}, for objects from 3 on.
std::vector<std::string> prefs_with(std::vector<std::string> rest) {
  // The first entry of rest becomes object 2, the arrangements themselves, so that entry's own
  // references start at object 3.
  std::vector<std::string> objects = {dict(ref(1) + ref(2)), ascii("Window Arrangements")};
  objects.insert(objects.end(), rest.begin(), rest.end());
  return objects;
}

// A failed read returns a marker instead of "", so it cannot pass for the empty result that many
// cases expect.
std::string read_from(const fs::path& home) {
  auto read = read_iterm_arrangements(home.c_str());
  EXPECT_TRUE(read.ok()) << read.error();
  return read.ok() ? read.value() : "<failed>";
}

TEST(ItermArrangements, ReadsXmlAndBinaryOfOneTreeAsTheSameJson) {
  const Tree tree = prefs_tree();
  for (const auto& bytes : {as_xml(tree.get()), as_binary(tree.get())}) {
    TempDir dir;
    // The path is one argument all the way: spaces in the home folder are no concern.
    const fs::path home = dir.path() / "my home";
    write_file(home / kPrefs, bytes);
    const std::string json = read_from(home);
    EXPECT_EQ(nlohmann::json::parse(json), kExpected) << json;
    // The file's order of keys is kept.
    EXPECT_LT(json.find("View Type"), json.find("isVertical"));
  }
}

// Each case leaves something different at the preferences path, and each must end in empty text
// without a failure.
TEST(ItermArrangements, GivesNothingWhereThereIsNothingToImport) {
  plist_t no_key = plist_new_dict();
  plist_dict_set_item(no_key, "Other Setting", plist_new_bool(1));
  const std::string without_key = as_binary(no_key);
  plist_free(no_key);
  plist_t array_root = plist_new_array();
  const std::string not_a_dict = as_xml(array_root);
  plist_free(array_root);
  // A value nested past the cap.
  plist_t deep = plist_new_array();
  // One array wrapped 69 times makes 70 levels, above the cap of 64 but shallow enough to build
  // and serialise as a tree.
  for (int i = 0; i < iterm_max_depth + 5; ++i) {
    plist_t outer = plist_new_array();
    plist_array_append_item(outer, deep);
    deep = outer;
  }
  plist_t deep_root = plist_new_dict();
  plist_dict_set_item(deep_root, "Window Arrangements", deep);
  const std::string too_deep = as_binary(deep_root);
  plist_free(deep_root);
  // The temporary tree lives until the end of this statement, so its pointer stays valid while it
  // is serialised.
  const std::string good = as_binary(prefs_tree().get());

  // Past the parser's own limits: nesting too deep for its stack, references that multiply.
  std::vector<std::string> nested = prefs_with({});
  while (nested.size() < 60'000) nested.push_back(array(ref(static_cast<int>(nested.size()) + 1)));
  // Closes the chain: object 59,999 refers to this empty array at 60,000, an index that still fits
  // a two-byte reference.
  nested.push_back(array(""));
  std::string deep_xml = "<?xml version=\"1.0\"?><plist version=\"1.0\">";
  // These tags take 1.4 MB, well below the file size cap, so the size check does not stop them.
  for (int i = 0; i < 200'000; ++i) deep_xml += "<array>";
  std::vector<std::string> doubling = prefs_with({});
  // Each of the 40 arrays names the next object twice, so 43 objects would expand to 2^40 texts.
  // The nesting stays below 64, which leaves the expansion as the thing to refuse.
  for (int i = 0; i < 40; ++i) doubling.push_back(array(ref(static_cast<int>(doubling.size()) + 1) + ref(static_cast<int>(doubling.size()) + 1)));
  doubling.push_back(ascii("x"));

  const std::vector<std::pair<const char*, std::function<void(const fs::path&)>>> cases = {
      {"no file", [](const fs::path&) {}},
      {"no key", [&](const fs::path& file) { write_file(file, without_key); }},
      {"a root that is no dictionary", [&](const fs::path& file) { write_file(file, not_a_dict); }},
      {"a corrupt file", [&](const fs::path& file) { write_file(file, good.substr(0, good.size() / 2)); }},
      {"text", [](const fs::path& file) { write_file(file, "Window Arrangements = {}\n"); }},
      {"an empty file", [](const fs::path& file) { write_file(file, ""); }},
      {"a tree past the depth cap", [&](const fs::path& file) { write_file(file, too_deep); }},
      {"a file past the size cap",
       [&](const fs::path& file) {
         write_file(file, good);
         // Growing the file pads it with zero bytes to 16,777,217, one more than may be read.
         fs::resize_file(file, iterm_max_file_bytes + 1);
       }},
      {"a folder", [](const fs::path& file) { fs::create_directories(file); }},
      {"binary nesting far past the cap", [&](const fs::path& file) { write_file(file, bplist(nested)); }},
      {"XML nesting far past the cap", [&](const fs::path& file) { write_file(file, deep_xml); }},
      {"XML tags left open, filling the file",
       [](const fs::path& file) {
         std::string open_tags;
         while (open_tags.size() < iterm_max_file_bytes - 8) open_tags += "<array </array ";
         // Steps of 15 characters stop at 16,777,215 bytes, one below the cap, so the size check
         // passes and the tags themselves must be dealt with.
         write_file(file, open_tags);
       }},
      {"a cycle of references", [](const fs::path& file) { write_file(file, bplist(prefs_with({array(ref(2))}))); }},
      {"references that double 40 times", [&](const fs::path& file) { write_file(file, bplist(doubling)); }},
      {"a key with a NUL",
       [](const fs::path& file) {
         // The explicit length 3 keeps the literal from being cut at its NUL.
         write_file(file, bplist(prefs_with({dict(ref(3) + ref(4)), ascii(std::string("a\0b", 3)), ascii("x")})));
       }},
      {"a pipe, which is never waited on",
       [](const fs::path& file) {
         // mkfifo does not create missing parent folders.
         fs::create_directories(file.parent_path());
         // Opening a pipe to read normally blocks until a writer comes. None does here, so a
         // reader that waited would hang the test.
         ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
       }},
  };
  for (const auto& [name, make] : cases) {
    TempDir home;
    make(home.path() / kPrefs);
    EXPECT_EQ(read_from(home.path()), "") << name;
  }
}

/// An XML preferences file whose arrangements nest `depth` arrays, with as many closing tags
/// placed before them where the parser does not take them for tags.
std::string xml_nesting_behind(const std::string& hidden_form, int depth) {
  // A plain count of tags would be misled by these: at depth 65 it would fall to -65 first and end
  // the real nesting at 0. hidden_form must contain an @, since replace throws when find gives no
  // position.
  std::string closes;
  for (int i = 0; i < depth; ++i) closes += "</array>";
  std::string hidden = hidden_form;
  hidden.replace(hidden.find('@'), 1, closes);
  std::string nest;
  for (int i = 0; i < depth; ++i) nest += "<array>";
  for (int i = 0; i < depth; ++i) nest += "</array>";
  std::string xml = "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>@<key>Window Arrangements</key>" + nest + "</dict></plist>\n";
  xml.replace(xml.find('@'), 1, hidden);
  return xml;
}

TEST(ItermArrangements, RefusesNestingThatCommentsOrCdataHideFromACount) {
  const std::vector<std::pair<const char*, std::string>> forms = {
      {"a comment", "<!-- @ -->"},
      {"a CDATA section in a text", "<key>pad</key><string><![CDATA[@]]></string>"},
      {"comments inside a text", "<key>pad</key><string>a<!--@-->b</string>"},
  };
  for (const auto& [name, form] : forms) {
    // 65 is one past the nesting cap; the other depth sits ten below xml_max_containers.
    for (const int depth : {iterm_max_depth + 1, static_cast<int>(xml_max_containers) - 10}) {
      const auto json = iterm_arrangements_json(xml_nesting_behind(form, depth));
      ASSERT_TRUE(json.ok()) << name;
      EXPECT_EQ(json.value(), "") << name << " at depth " << depth;
    }
    // The same forms around nesting within the cap are read.
    const auto within = iterm_arrangements_json(xml_nesting_behind(form, 3));
    ASSERT_TRUE(within.ok()) << name;
    // Depth 3 is three arrays with the innermost empty. The pad entry beside them does not show,
    // and the JSON text ends in a newline.
    EXPECT_EQ(within.value(), "[[[]]]\n") << name;
  }
}

TEST(ItermArrangements, ReadsObjectsSharedWithinBounds) {
  // {"Window Arrangements": {"a": ["x", "x"]}} with one "x" object referred to twice.
  const auto json = iterm_arrangements_json(bplist(prefs_with({dict(ref(3) + ref(4)), ascii("a"), array(ref(5) + ref(5)), ascii("x")})));
  ASSERT_TRUE(json.ok()) << json.error();
  // The shared object is written out at both places that refer to it.
  EXPECT_EQ(json.value(), "{\"a\":[\"x\",\"x\"]}\n");
}

TEST(ItermArrangements, FailsOnTextThatIsNotUtf8AndWithoutHome) {
  // The byte FF cannot occur in UTF-8, although the declaration promises it. The space after \xff
  // also ends the escape, which would otherwise take in following hex digits.
  const std::string xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
      "<key>Window Arrangements</key><dict><key>a</key><string>bad \xff byte</string></dict>"
      "</dict></plist>\n";
  auto bad = iterm_arrangements_json(xml);
  ASSERT_FALSE(bad.ok());
  EXPECT_TRUE(bad.error().starts_with("JSON デコード失敗: ")) << bad.error();
  EXPECT_NE(bad.error().find("UTF-8"), std::string::npos) << bad.error();

  // A null home is an error, unlike a home without the file, which gives "".
  auto no_home = read_iterm_arrangements(nullptr);
  ASSERT_FALSE(no_home.ok());
  EXPECT_EQ(no_home.error(), "HOME が取得できません");
}

}  // namespace
}  // namespace ormavel::logs
