/*
 * Checks the merging of lists and the mapping of answers on literal data, without a network. The
 * merge tests use images that carry just an id and a width, and compare the order of the ids that
 * come out. The mapping tests pass parsed JSON through images_of, then look at single fields or at
 * the whole to_json form.
 */
#include "stock/stock_providers.h"

#include <gtest/gtest.h>

namespace ormavel::stock {
namespace {

using Json = nlohmann::json;

std::vector<StockImage> images(std::initializer_list<std::pair<const char*, std::uint32_t>> list) {
  std::vector<StockImage> out;
  for (const auto& [id, width] : list) {
    StockImage image;
    image.id = id;
    image.width = width;
    out.push_back(image);
  }
  return out;
}

std::vector<std::string> ids(const std::vector<StockImage>& list) {
  std::vector<std::string> out;
  for (const auto& image : list) out.push_back(image.id);
  return out;
}

TEST(StockMerge, TakesOneOfEachServiceInTurnAndDropsNarrowImagesFromEvery) {
  // The empty middle list is passed over without ending the round, and X3 still follows after the
  // first list has run out.
  EXPECT_EQ(ids(merge_by_turns({images({{"U1", 10}, {"U2", 10}}), {}, images({{"X1", 10}, {"X2", 10}, {"X3", 10}})}, 0)),
            (std::vector<std::string>{"U1", "X1", "U2", "X2", "X3"}));
  // 1919 and 1920 lie on either side of the limit and show that a width equal to it is kept.
  EXPECT_EQ(ids(merge_by_turns({images({{"U1", 1919}, {"U2", 1920}}), images({{"P1", 4000}}), images({{"X1", 100}})},
                               1920)),
            (std::vector<std::string>{"U2", "P1"}));
  EXPECT_TRUE(merge_by_turns({}, 0).empty());
}

TEST(StockMapping, EachServiceMembersAndOddValuesNeverDropAnImage) {
  const Json pixabay = Json::parse(R"({"hits":[
    {"id": 1.0, "imageWidth": -1, "imageHeight": 4294967301, "previewURL": "t", "largeImageURL": "f", "pageURL": "p"},
    {"id": 9223372036854775808, "imageWidth": 1.5, "user": 7},
    {"id": -12, "imageWidth": 9223372036854775807, "user": "anna"},
    {"id": 9223372036854775807},
    "not an object"]})");
  const auto hits = images_of(Service::pixabay, pixabay);
  // Each of the five entries yields an image, even the bare text at the end, whose members all
  // fall back to their defaults apart from the source.
  ASSERT_EQ(hits.size(), 5u);
  EXPECT_EQ(hits[0].id, "");  // fractional
  EXPECT_EQ(hits[0].width, 0u);
  EXPECT_EQ(hits[0].height, 5u);  // 2^32 + 5, modulo 2^32
  EXPECT_EQ(hits[0].thumb, "t");
  EXPECT_EQ(hits[0].full, "f");
  EXPECT_EQ(hits[0].credit_url, "p");
  EXPECT_EQ(hits[0].credit, "");  // no "user"
  EXPECT_EQ(hits[1].id, "");      // beyond signed 64 bits
  EXPECT_EQ(hits[1].width, 0u);
  EXPECT_EQ(hits[1].credit, "");  // not a text
  EXPECT_EQ(hits[2].id, "-12");
  // 9223372036854775807 is 2^63 - 1, so its low 32 bits are all ones.
  EXPECT_EQ(hits[2].width, 0xffffffffu);
  EXPECT_EQ(hits[2].credit, "anna");
  EXPECT_EQ(hits[3].id, "9223372036854775807");
  EXPECT_EQ(hits[4].source, "pixabay");

  const auto unsplash = images_of(Service::unsplash, Json::parse(R"({"results":[{"id":"a","width":3000,"height":2000,
    "urls":{"thumb":"t","regular":"r"},"user":{"name":"N","links":{"html":"h"}}}]})"));
  ASSERT_EQ(unsplash.size(), 1u);
  // Comparing the JSON form also covers the names that to_json writes, such as "creditUrl".
  EXPECT_EQ(to_json(unsplash[0]), Json::parse(R"({"id":"a","thumb":"t","full":"r","credit":"N","creditUrl":"h",
    "source":"unsplash","width":3000,"height":2000})"));

  const auto pexels = images_of(Service::pexels, Json::parse(R"({"photos":[{"id":5,"src":{"medium":"m","large2x":"l"},
    "photographer":"P","photographer_url":"u","width":10,"height":20}]})"));
  ASSERT_EQ(pexels.size(), 1u);
  // The numeric id 5 comes out as the text "5".
  EXPECT_EQ(to_json(pexels[0]), Json::parse(R"({"id":"5","thumb":"m","full":"l","credit":"P","creditUrl":"u",
    "source":"pexels","width":10,"height":20})"));
}

TEST(StockMapping, AnAnswerWithoutItsResultArrayGivesNone) {
  // In turn: an object in place of the array, another service's member, two roots that are not
  // objects, and again a foreign member. None of them may throw.
  for (const char* text : {R"({"photos":{}})", R"({"results":[]})", "[]", "null", R"({"hits":"x"})"})
    EXPECT_TRUE(images_of(Service::pexels, Json::parse(text)).empty()) << text;
}

}  // namespace
}  // namespace ormavel::stock
