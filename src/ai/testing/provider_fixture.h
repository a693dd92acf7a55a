/*
 * Points each service at one fake server for the life of a test. The proxy address goes through
 * the environment, which the destructor clears so later tests do not inherit it.
 */
#pragma once
// A provider context aimed at the scripted fake AI services, with a key the test controls.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "ai/providers.h"
#include "net/testing/closed_port.h"
#include "net/testing/fake_ai_server.h"

namespace ormavel::ai::testing {

class ProviderFixture : public ::testing::Test {
 protected:
  ProviderFixture() {
    context.settings.anthropic_url = fake.url() + "/v1/messages";
    context.settings.proxy_endpoint = "";
    // Captures the fixture, so copies of the context also see later changes to claude_key.
    context.read_claude_key = [this] { return claude_key; };
    context.should_stop = [] { return false; };
    ::setenv("ORMAVEL_PROXY_URL", (fake.url() + "/v1/chat").c_str(), 1);
  }
  ~ProviderFixture() override { ::unsetenv("ORMAVEL_PROXY_URL"); }

  // Gives an address where a connection should be refused.
  [[nodiscard]] static std::string closed_url() {
    return "http://127.0.0.1:" + std::to_string(net::testing::closed_loopback_port());
  }

  net::testing::FakeAiServer fake;
  std::optional<std::string> claude_key = "sk-test-key";
  providers::ProviderContext context;
};

}  // namespace ormavel::ai::testing
