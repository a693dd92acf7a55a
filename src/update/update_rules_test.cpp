/*
 * Checks the updater's rules that need neither network nor files: version order, manifest parsing
 * and which addresses may be fetched.
 */
#include <gtest/gtest.h>

#include "update/fetch.h"
#include "update/manifest.h"
#include "update/version.h"

namespace ormavel::update {
namespace {

TEST(Version, OrdersBySemanticVersionPrecedence) {
  // The newer version stands first in each pair, and both directions are checked. Numeric parts
  // compare as numbers: 0.1.10 beats 0.1.9 and rc.10 beats rc.9, where comparing text would say
  // the opposite.
  const std::vector<std::pair<const char*, const char*>> newer_than = {
      {"0.1.2", "0.1.1"}, {"0.2.0", "0.1.9"}, {"1.0.0", "0.99.99"}, {"0.1.10", "0.1.9"},
      {"1.0.0", "1.0.0-rc.1"}, {"1.0.0-rc.2", "1.0.0-rc.1"}, {"1.0.0-rc.10", "1.0.0-rc.9"},
      {"1.0.0-beta", "1.0.0-alpha.1"}, {"1.0.0-alpha.1", "1.0.0-alpha"}, {"1.0.0-a", "1.0.0-1"}};
  for (const auto& [a, b] : newer_than) {
    EXPECT_TRUE(is_newer(a, b)) << a << " > " << b;
    EXPECT_FALSE(is_newer(b, a)) << b << " > " << a;
  }
  EXPECT_FALSE(is_newer("0.1.1", "0.1.1"));
  // Build metadata does not count, so a rebuild of the same version is no update.
  EXPECT_FALSE(is_newer("0.1.1+build.5", "0.1.1"));
  // Covers missing and extra parts, leading zeros, empty identifiers, and a number of twenty
  // nines, which is too large for 64 bits.
  for (const char* bad : {"", "1", "1.2", "1.2.3.4", "01.2.3", "1.2.x", "v1.2.3", "1.2.3-", "1.2.3-01", "1.2.3-a..b",
                          "1.2.3+", " 1.2.3", "99999999999999999999.0.0"})
    EXPECT_FALSE(parse_version(bad)) << bad;
  // An unreadable version on either side answers false, so it never leads to an update.
  EXPECT_FALSE(is_newer("9.9.9", "bad"));
  EXPECT_FALSE(is_newer("bad", "0.0.1"));
}

TEST(Manifest, TakesOnlyAWellFormedEntryForThisPlatform) {
  // The version is inserted as raw JSON, quotes included, so that a case below can pass the number
  // 2 instead of a string.
  const auto with = [](const std::string& package, const std::string& version = "\"0.2.0\"") {
    return "{\"version\":" + version + ",\"notes\":\"n\",\"platforms\":{\"linux-x86_64\":" + package + "}}";
  };
  const std::string good = R"({"url":"https://h/p.tar","size":10,"signature":"s"})";
  auto parsed = parse_manifest(with(good));
  ASSERT_TRUE(std::holds_alternative<Manifest>(parsed));
  const auto& m = std::get<Manifest>(parsed);
  EXPECT_EQ(m.version, "0.2.0");
  EXPECT_EQ(m.notes, "n");
  EXPECT_EQ(m.url, "https://h/p.tar");
  EXPECT_EQ(m.size, 10u);
  EXPECT_EQ(m.signature, "s");
  // Notes of the wrong type do not spoil an otherwise usable manifest.
  EXPECT_TRUE(std::holds_alternative<Manifest>(parse_manifest(
      R"({"version":"0.2.0","notes":7,"platforms":{"linux-x86_64":{"url":"u","size":1,"signature":"s"}}})")));

  // An error text is expected for each. The size must be a positive whole number, and 600000000 is
  // refused for its magnitude alone; the last manifest is well formed but has no linux-x86_64
  // entry.
  for (const std::string& bad :
       {std::string("not json"), std::string("[]"), with(good, "\"two\""), with(good, "2"),
        with(R"({"url":"u","size":10})"), with(R"({"url":3,"size":10,"signature":"s"})"),
        with(R"({"url":"u","size":"10","signature":"s"})"), with(R"({"url":"u","size":0,"signature":"s"})"),
        with(R"({"url":"u","size":-5,"signature":"s"})"), with(R"({"url":"u","size":1.5,"signature":"s"})"),
        with(R"({"url":"u","size":600000000,"signature":"s"})"), with("[]"),
        std::string(R"({"version":"0.2.0","platforms":{"darwin-aarch64":{"url":"u","size":1,"signature":"s"}}})")})
    EXPECT_TRUE(std::holds_alternative<std::string>(parse_manifest(bad))) << bad;
}

TEST(Fetch, AllowsPlainHttpOnlyToLoopbackAddresses) {
  // refuse_address answers with something when it refuses, so a false result means allowed.
  for (const char* allowed : {"https://updates.example/latest.json", "http://127.0.0.1:8080/x", "http://127.9.8.7/x"})
    EXPECT_FALSE(refuse_address(allowed)) << allowed;
  for (const char* refused : {"http://updates.example/latest.json", "http://localhost/x", "http://10.0.0.1/x",
                              "http://128.0.0.1/x", "http://[::1]/x", "ftp://127.0.0.1/x", "file:///etc/passwd",
                              "not a url"})
    EXPECT_TRUE(refuse_address(refused)) << refused;
}

}  // namespace
}  // namespace ormavel::update
