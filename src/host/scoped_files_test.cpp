/*
 * Builds a small folder tree with a file inside the scope, one outside it and a link between them,
 * then checks that only the inside file is served. Requests are percent-encoded the way a page
 * would send them, or written by hand where the escape itself is broken.
 */
#include "host/scoped_files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

namespace ormavel::host {
namespace {

namespace fs = std::filesystem;

// Escapes slashes as well, so "/tmp/a b" becomes "/files/%2Ftmp%2Fa%20b".
std::string encoded(const fs::path& p) {
  std::string out;
  // Unsigned, because isalnum is undefined for negative values and %02X would print a
  // sign-extended byte with too many digits.
  for (unsigned char c : p.string()) {
    if (std::isalnum(c) || c == '.' || c == '-' || c == '_') {
      out += static_cast<char>(c);
    } else {
      // Room for the percent sign, two digits and the closing NUL.
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", c);
      out += hex;
    }
  }
  return std::string(kFilesPrefix) + out;
}

TEST(ScopedFiles, ServesOnlyRegularFilesInsideTheScope) {
  // The process id keeps test runs at the same moment apart.
  const fs::path base = fs::temp_directory_path() / ("scoped-" + std::to_string(::getpid()));
  const fs::path scope = base / "backgrounds";
  fs::create_directories(scope / "sub");
  std::ofstream(scope / "sub" / "sky 1.png") << "png";
  std::ofstream(base / "secret.txt") << "secret";
  fs::create_symlink(base / "secret.txt", scope / "link.txt");

  auto found = find_scoped_file(encoded(scope / "sub" / "sky 1.png") + "?token=x", scope);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->body, "png");
  EXPECT_EQ(found->mime_type, "image/png");

  const std::string refused[] = {
      encoded(base / "secret.txt"),
      encoded(scope / ".." / "secret.txt"),
      encoded(scope / "link.txt"),  // a link out of the folder
      encoded(scope / "sub"),       // a folder
      encoded(scope),
      encoded(scope / "missing.png"),
      "/files/relative.png",
      "/files/%2Ftmp%2",     // cut escape
      "/files/%2Ftmp%ZZ",    // bad escape
      "/files/%2Fa%00.png",  // NUL
      "/files/",
      "/assets/x.js",
  };
  for (const auto& path : refused) EXPECT_FALSE(find_scoped_file(path, scope)) << path;
  // The file exists, but a scope that cannot be resolved serves nothing.
  EXPECT_FALSE(find_scoped_file(encoded(scope / "sub" / "sky 1.png"), base / "absent"));
  fs::remove_all(base);
}

}  // namespace
}  // namespace ormavel::host
