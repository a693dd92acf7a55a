/*
 * Serves a small temporary page folder and checks which URL paths find a file and which find
 * nothing.
 */
#include "host/asset_store.h"

#include <gtest/gtest.h>

#include <fstream>

namespace ormavel::host {
namespace {

namespace fs = std::filesystem;

TEST(AssetStore, ServesFilesInsideItsFolderOnly) {
  // The process id keeps test runs going on at the same time out of each other's folder.
  const fs::path base = fs::temp_directory_path() / ("assets-" + std::to_string(::getpid()));
  fs::create_directories(base / "page" / "assets");
  std::ofstream(base / "page" / "index.html") << "<html>";
  std::ofstream(base / "page" / "assets" / "app.js") << "js";
  // A real file just outside the root, so a miss shows containment and not mere absence.
  std::ofstream(base / "secret.txt") << "secret";
  AssetStore store(base / "page");

  EXPECT_EQ(store.find("/")->body, "<html>");
  EXPECT_EQ(store.find("/index.html?x=1#y")->mime_type, "text/html; charset=utf-8");
  EXPECT_EQ(store.find("/assets/app.js")->mime_type, "text/javascript; charset=utf-8");
  for (const char* bad : {"/../secret.txt", "/assets/../../secret.txt", "/%2e%2e/secret.txt", "/assets",
                          "/missing.js", "/..", "//etc/passwd"})
    EXPECT_FALSE(store.find(bad)) << bad;
  fs::remove_all(base);
}

}  // namespace
}  // namespace ormavel::host
