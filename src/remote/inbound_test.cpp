/*
 * Runs the reader over texts in both forms. The first test asks only whether each text is
 * accepted, with refusals for ranges, types, repeated keys and trailing characters; the second
 * looks at the values that come out.
 */
#include "remote/inbound.h"

#include <gtest/gtest.h>

namespace ormavel::remote::inbound {
namespace {

// One text and whether read should accept it.
struct Case {
  const char* text;
  bool readable;
};

TEST(Inbound, ReadsStrictly) {
  // The limits show in pairs: 70000 is too large for the 16-bit cols, and 4294967296 is one more
  // than a 32-bit id can hold. A missing profile is accepted, a null one is not.
  const Case cases[] = {
      {R"({"type":"input","id":3,"data":"bHMK"})", true},
      {R"(["input",3,"bHMK"])", true},
      {R"({"type":"resize","id":3,"cols":80,"rows":24,"extra":1})", true},
      {R"(["resize",3,80,24])", true},
      {R"({"type":"resize","id":3,"cols":80.5,"rows":24})", false},
      {R"({"type":"resize","id":3,"cols":70000,"rows":24})", false},
      {R"({"type":"resize","id":-1,"cols":80,"rows":24})", false},
      {R"({"type":"resize","id":4294967296,"cols":80,"rows":24})", false},
      {R"({"type":"resize","id":3,"cols":80})", false},
      {R"({"type":"subscribe","id":3,"id":4})", false},
      {R"({"type":"new_tab"})", true},
      {R"({"type":"new_tab","profile":null})", false},
      {R"(["new_tab"])", true},
      {R"({"type":"set_profile","id":1,"profile":"p"})", true},
      {R"({"type":"restore_size","id":"1"})", false},
      {R"({"type":"ping"})", true},
      {R"(["ping"])", true},
      {R"(["ping",1])", false},
      {R"({"type":"dance"})", false},
      {R"({"type":"sessions","sessions":[]})", false},
      {R"({"id":1})", false},
      {R"({"type":"ping"} x)", false},
      {"[]", false},
      {"3", false},
  };
  for (const Case& c : cases) EXPECT_EQ(read(c.text).has_value(), c.readable) << c.text;
}

TEST(Inbound, GivesTheFieldsAndDefaults) {
  const auto resize = std::get<Resize>(*read(R"(["resize",3,80,24])"));
  EXPECT_EQ(resize.id, 3u);
  EXPECT_EQ(resize.cols, 80);
  EXPECT_EQ(resize.rows, 24);
  // A profile that was not named arrives as an empty string.
  EXPECT_EQ(std::get<NewTab>(*read(R"({"type":"new_tab"})")).profile, "");
  // The data stays in base64: read checks that it is text and does not decode it.
  EXPECT_EQ(std::get<Input>(*read(R"({"type":"input","id":9,"data":"aGk="})")).data, "aGk=");
}

}  // namespace
}  // namespace ormavel::remote::inbound
