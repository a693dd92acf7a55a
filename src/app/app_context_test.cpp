/*
 * Checks the built application context from two sides: the fixed identity, window and updater
 * values it carries, and the window labels it lets through when a router is built on it. The first
 * test decodes the updater key far enough to recognise its file layout. The second sends one
 * built-in operation through a real InvokeRouter over a fake window host and reads the verdict
 * from the responder.
 */
#include "app/app_context.h"

#include <gtest/gtest.h>

#include "codec/base64.h"
#include "host/invoke_router.h"
#include "host/testing/fake_window_host.h"

namespace ormavel::app {
namespace {

TEST(AppContext, HoldsIdentityWindowAndUpdaterSettings) {
  const auto context = build_app_context_on_context_thread();
  ASSERT_TRUE(context);
  EXPECT_EQ(context->product_name, "Ormavel");
  EXPECT_EQ(context->version, "0.1.1");
  EXPECT_EQ(context->identifier, "com.ormavel.mac");
  EXPECT_EQ(context->main_window.label, "main");
  EXPECT_EQ(context->main_window.width, 980);
  EXPECT_EQ(context->main_window.height, 640);
  EXPECT_EQ(context->main_window.title, "Ormavel");
  EXPECT_TRUE(context->updater.endpoint.starts_with("https://"));
  EXPECT_TRUE(context->updater.endpoint.ends_with("/updates/latest.json"));

  // The key is a two-line minisign public-key file in base64: 152 characters.
  ASSERT_EQ(context->updater.pubkey.size(), 152u);
  const auto file = codec::base64_decode(context->updater.pubkey);
  ASSERT_TRUE(file);
  const std::string text(file->begin(), file->end());
  EXPECT_TRUE(text.starts_with("untrusted comment: minisign public key "));
  // Without a newline, find returns npos, npos + 1 wraps to 0 and the whole text is taken, so the
  // size check below fails.
  const auto key_line = text.substr(text.find('\n') + 1);
  // 2 + 8 + 32 = 42 bytes make 56 base64 characters without padding, plus 1 for the newline.
  EXPECT_EQ(key_line.size(), 57u);  // base64 of "Ed", key id and key, and the newline
  EXPECT_TRUE(key_line.starts_with("RW"));
}

TEST(AppContext, GrantsTheFrameworkOperationsToItsWindowsOnly) {
  const AppContext context = build_app_context();
  host::testing::FakeWindowHost windows;
  host::InvokeRouter router(windows, nullptr, context);
  // The responder has to be settled before route returns, because ok is a local read straight
  // afterwards. A refused call and one that is not answered both give false.
  const auto answered = [&](const char* label) {
    bool ok = false;
    router.route(host::Invoke{"builtin.app.name", host::Json::object(), label,
                              host::Responder([&](bool settled_ok, host::Json) { ok = settled_ok; })});
    return ok;
  };
  for (const char* label : {"main", "toast", "w2", "w17"}) EXPECT_TRUE(answered(label)) << label;
  for (const char* label : {"", "x1", "Main", "mainx", "toasty", "W2", "2w"}) EXPECT_FALSE(answered(label)) << label;
}

}  // namespace
}  // namespace ormavel::app
