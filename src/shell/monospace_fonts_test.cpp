/*
 * Checks the filtering and order of the font list against a fake catalog.
 */
#include "shell/monospace_fonts.h"

#include <gtest/gtest.h>

#include "platform/testing/fake_platform.h"

namespace ormavel::shell {
namespace {

TEST(MonospaceFonts, TrimmedUniqueVisibleNamesInByteOrder) {
  platform::testing::FakeFontCatalog catalog;
  // Byte order puts upper case before lower case, and multi-byte names after both.
  catalog.names = {"Mono B", " Mono A ", "Mono B", ".Hidden Mono", "", "  ", "mono a", "等幅"};
  EXPECT_EQ(monospace_fonts(catalog), (std::vector<std::string>{"Mono A", "Mono B", "mono a", "等幅"}));
}

}  // namespace
}  // namespace ormavel::shell
