/*
 * Pins equality over length, letter case and the last byte.
 */
#include "remote-core/secret_compare.h"

#include <gtest/gtest.h>

namespace ormavel_remote_core::crypto {
namespace {

TEST(SecretsEqual, ComparesWholeSecrets) {
  EXPECT_TRUE(secrets_equal("Q7wU8tI5mX3uI6rP", "Q7wU8tI5mX3uI6rP"));
  EXPECT_TRUE(secrets_equal("", ""));
  EXPECT_FALSE(secrets_equal("Q7wU8tI5mX3uI6rP", "Q7xE9rQ9lK5zO3eQ"));
  EXPECT_FALSE(secrets_equal("Q7wU8tI5mX3uI6rP", "q7iB9dU9vX8hU2lQ"));
  EXPECT_FALSE(secrets_equal("Q7wU8tI5mX3uI6rP", "Q7xV2mN9pL4sT8r"));
  EXPECT_FALSE(secrets_equal("", "x"));
  // The explicit length 4 keeps the bytes after the NUL; views built from the plain literals would
  // both end at "ab" and compare equal.
  EXPECT_FALSE(secrets_equal(std::string_view("ab\0c", 4), std::string_view("ab\0d", 4)));
}

}  // namespace
}  // namespace ormavel_remote_core::crypto
