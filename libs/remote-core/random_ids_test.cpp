#include "remote-core/random_ids.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace ormavel_remote_core::crypto {
namespace {

TEST(NewToken, ThirtyTwoCharactersSpreadOverTheWholeAlphabet) {
  std::map<char, int> counts;
  std::set<std::string> tokens;
  constexpr int draws = 2000;
  for (int i = 0; i < draws; ++i) {
    const std::string token = new_token();
    ASSERT_EQ(token.size(), token_length);
    for (const char c : token) {
      ASSERT_NE(token_alphabet.find(c), std::string_view::npos) << c;
      ++counts[c];
    }
    tokens.insert(token);
  }
  EXPECT_EQ(tokens.size(), static_cast<std::size_t>(draws));
  // 64000 characters over 62: about 1032 each. A biased mapping (byte % 62) gives the first eight
  // characters about 1.24 times the others, which these bounds catch.
  ASSERT_EQ(counts.size(), token_alphabet.size());
  for (const auto& [c, count] : counts) {
    EXPECT_GT(count, 870) << c;
    EXPECT_LT(count, 1195) << c;
  }
}

TEST(NewRoomId, TwentySixLowerCaseBase32Characters) {
  std::set<std::string> rooms;
  std::set<char> seen;
  for (int i = 0; i < 500; ++i) {
    const std::string room = new_room_id();
    ASSERT_EQ(room.size(), room_id_length);
    for (const char c : room) {
      ASSERT_TRUE((c >= 'a' && c <= 'z') || (c >= '2' && c <= '7')) << room;
      seen.insert(c);
    }
    // 128 bits in 130: the last character carries 3 bits and 2 zero bits, so it is one of a, e, …, 4.
    ASSERT_NE(std::string_view("aeimquy4").find(room.back()), std::string_view::npos) << room;
    rooms.insert(room);
  }
  EXPECT_EQ(rooms.size(), 500u);
  EXPECT_EQ(seen.size(), 32u);
}

}  // namespace
}  // namespace ormavel_remote_core::crypto
