// The keys file moved into a real Secret Service (run under tests/support/with_keyring.sh).
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "stock/stock_keys.h"

namespace ormavel::stock {
namespace {

TEST(StockKeyring, FileKeysMoveIntoTheKeyringAndAreReadFromItAfterwards) {
  // mkdtemp replaces the X's in place, so the pattern must be a writable array.
  char pattern[] = "/tmp/stock-keyring-XXXXXX";
  const std::filesystem::path dir = ::mkdtemp(pattern);
  std::ofstream(dir / kKeysFile) << R"({"unsplash": "u-secret", "pexels": "x-secret"})";
  const auto store = platform::make_secret_service_store();
  std::vector<std::string> kept;
  // The environment yields nothing here, so a key can come only from the file or the keyring.
  const KeySources sources{dir, store.get(), [](const std::string&) { return std::nullopt; },
                           [&kept](const std::string& cause) { kept.push_back(cause); }};

  EXPECT_EQ(read_keys(sources), (StockKeys{{"unsplash", "u-secret"}, {"pexels", "x-secret"}}));
  EXPECT_TRUE(kept.empty());
  std::ifstream in(dir / kKeysFile);
  std::ostringstream text;
  text << in.rdbuf();
  // A file whose keys have all moved remains as an empty object; it is not deleted.
  EXPECT_EQ(nlohmann::json::parse(text.str()), nlohmann::json::object());
  // With the file now empty, the same result can only have come from the keyring.
  EXPECT_EQ(read_keys(sources), (StockKeys{{"unsplash", "u-secret"}, {"pexels", "x-secret"}}));
  EXPECT_EQ(store->read(kCredentialService, "unsplash").value, "u-secret");
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace ormavel::stock
