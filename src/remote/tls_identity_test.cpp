/*
 * Checks that a stored certificate is reused, replaced by save, turned down when file and key do
 * not match, and left alone when the store cannot be read. The key goes to a memory store and the
 * file to a temporary directory named through the environment.
 */
#include "remote/tls_identity.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "pty/scoped_env_for_test.h"

namespace ormavel::remote::tls {
namespace {

namespace fs = std::filesystem;

class Certificates : public ::testing::Test {
 protected:
  // The process id keeps parallel test processes apart, and remove_all clears what an earlier one
  // with the same id left. The directory is not created here; the first save has to do it.
  Certificates() : dir_(fs::temp_directory_path() / ("remote-tls-" + std::to_string(::getpid()))) {
    fs::remove_all(dir_);
    env_.set("ORMAVEL_REMOTE_CONFIG_DIR", dir_.string());
  }
  ~Certificates() override { fs::remove_all(dir_); }

  std::string file_text() {
    std::ifstream in(dir_ / "remote-cert.pem");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  fs::path dir_;
  pty::testing::ScopedEnv env_;
  platform::MemoryCredentialStore store_;
};

TEST_F(Certificates, AreKeptAcrossLoadsWithTheKeyOnlyInTheStore) {
  const auto first = std::get<Certificate>(load_or_create(store_));
  EXPECT_EQ(first.fingerprint.size(), 64u);
  EXPECT_EQ(first.fingerprint.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_EQ(fingerprint_of(first.cert_pem), first.fingerprint);
  // Equality covers the key as well, so the second call must have loaded the pair, not made one.
  EXPECT_EQ(std::get<Certificate>(load_or_create(store_)), first);

  EXPECT_EQ(file_text(), first.cert_pem);
  EXPECT_EQ(file_text().find("PRIVATE KEY"), std::string::npos);
  // Masked to the permission bits, the mode must be exactly 0600.
  EXPECT_EQ(fs::status(dir_ / "remote-cert.pem").permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(Certificates, ANewOneReplacesTheOldAndAMismatchedPairIsNone) {
  const auto first = std::get<Certificate>(load_or_create(store_));
  const auto second = make();
  ASSERT_TRUE(second);
  EXPECT_NE(second->fingerprint, first.fingerprint);
  // save returns the cause of a failure, so false here means stored.
  ASSERT_FALSE(save(store_, *second));
  EXPECT_EQ(load(store_), second);

  // The key of one certificate with the file of another: the next start makes a fresh pair.
  Certificate mixed = first;
  mixed.key_pem = second->key_pem;
  ASSERT_FALSE(save(store_, mixed));
  EXPECT_FALSE(load(store_));
  const auto fresh = std::get<Certificate>(load_or_create(store_));
  EXPECT_NE(fresh.fingerprint, first.fingerprint);
  EXPECT_NE(fresh.fingerprint, second->fingerprint);
}

TEST_F(Certificates, AnUnreadableStoreReplacesNothing) {
  const auto first = std::get<Certificate>(load_or_create(store_));
  store_.fail_reads("locked");
  EXPECT_FALSE(load(store_));
  EXPECT_TRUE(std::holds_alternative<std::string>(load_or_create(store_)));
  // Lifting the failure shows that the first certificate is still stored unchanged.
  store_.fail_reads(std::nullopt);
  EXPECT_EQ(load(store_), first);
  EXPECT_FALSE(fingerprint_of("not a certificate"));
}

}  // namespace
}  // namespace ormavel::remote::tls
