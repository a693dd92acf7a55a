// Runs under tests/support/with_keyring.sh: a real gnome-keyring-daemon on a private bus.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "platform/credential_store.h"

namespace ormavel::platform {
namespace {

using State = CredentialRead::State;

struct StoreCase {
  const char* name;
  std::function<std::shared_ptr<CredentialStore>()> make;
};

class EveryStore : public testing::TestWithParam<StoreCase> {};

TEST_P(EveryStore, KeepsOneSecretPerServiceAndAccount) {
  auto store = GetParam().make();
  const std::string service = std::string("contract-") + GetParam().name;

  EXPECT_EQ(store->read(service, "a").state, State::missing);
  EXPECT_EQ(store->remove(service, "a"), std::nullopt) << "removing what is not there succeeds";

  ASSERT_EQ(store->write(service, "a", "first secret"), std::nullopt);
  ASSERT_EQ(store->write(service, "b", "other account"), std::nullopt);
  ASSERT_EQ(store->write(service, "a", "replaced \xe3\x81\x82 secret"), std::nullopt);

  auto a = store->read(service, "a");
  EXPECT_EQ(a.state, State::value);
  EXPECT_EQ(a.value, "replaced \xe3\x81\x82 secret");
  EXPECT_EQ(store->read(service, "b").value, "other account");
  EXPECT_EQ(store->read(service + "-x", "a").state, State::missing);

  ASSERT_EQ(store->remove(service, "a"), std::nullopt);
  EXPECT_EQ(store->read(service, "a").state, State::missing);
  EXPECT_EQ(store->read(service, "b").state, State::value) << "only the named entry goes";
  ASSERT_EQ(store->remove(service, "b"), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(
    Stores, EveryStore,
    testing::Values(StoreCase{"secret_service", [] { return make_secret_service_store(); }},
                    StoreCase{"memory", [] { return std::make_shared<MemoryCredentialStore>(); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SecretServiceStore, StoreAnotherProcessSeesTheSameEntry) {
  // A second handle stands for the next run of the program: nothing is cached in the object.
  ASSERT_EQ(make_secret_service_store()->write("persist", "acct", "kept"), std::nullopt);
  EXPECT_EQ(make_secret_service_store()->read("persist", "acct").value, "kept");
  EXPECT_EQ(std::system("secret-tool lookup service persist account acct >/dev/null"), 0);
  ASSERT_EQ(make_secret_service_store()->remove("persist", "acct"), std::nullopt);
}

TEST(SecretServiceStore, NoSessionBusMeansUnavailableWithACause) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/ormavel-bus", 1);
        auto store = make_secret_service_store();
        const auto read = store->read("s", "a");
        const auto write = store->write("s", "a", "v");
        const bool ok = read.state == State::unavailable && !read.cause.empty() && write.has_value();
        std::_Exit(ok ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

TEST(MemoryCredentialStore, FailureSwitchesRefuseEachKindWithItsCause) {
  MemoryCredentialStore store;
  ASSERT_EQ(store.write("s", "a", "v"), std::nullopt);

  store.fail_writes("write refused");
  EXPECT_EQ(store.write("s", "a", "new"), "write refused");
  EXPECT_EQ(store.read("s", "a").value, "v") << "a refused write changes nothing";

  store.fail_removes("remove refused");
  EXPECT_EQ(store.remove("s", "a"), "remove refused");

  store.fail_reads("locked");
  const auto read = store.read("s", "a");
  EXPECT_EQ(read.state, State::unavailable);
  EXPECT_EQ(read.cause, "locked");

  store.fail_reads(std::nullopt);
  store.fail_writes(std::nullopt);
  store.fail_removes(std::nullopt);
  EXPECT_EQ(store.write("s", "a", "new"), std::nullopt);
  EXPECT_EQ(store.read("s", "a").value, "new");
  EXPECT_EQ(store.remove("s", "a"), std::nullopt);
}

}  // namespace
}  // namespace ormavel::platform
