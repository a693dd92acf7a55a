/*
 * Runs the provider calls against a scripted fake server and checks both what went out and what
 * came back. Each test sets up the fake's next answer, calls chat or run_chat with the fixture's
 * context, then reads the recorded requests as JSON. The proxy address comes from a process-wide
 * environment variable, so tests that change it for a while put it back. The last test needs no
 * server and checks the address helpers alone.
 */
#include "ai/providers.h"

#include <gtest/gtest.h>

#include "ai/testing/provider_fixture.h"

namespace ormavel::ai::providers {
namespace {

using Json = nlohmann::json;

class Providers : public testing::ProviderFixture {
 protected:
  // The three extra slashes on the Ollama address must vanish for the recorded path to be exactly
  // "/api/chat". The user text keeps its outer spaces so that the expected bodies show it is sent
  // untrimmed.
  ChatRequest request(std::string provider, bool json) {
    return ChatRequest{std::move(provider), fake.url() + "///", "m", "SYS \xe3\x81\x82", "  user text  ", "fast", json};
  }

  /// The recorded headers among the given names, in the order they arrived.
  static std::vector<std::pair<std::string, std::string>> headers_named(const Json& sent,
                                                                      const std::vector<std::string>& names) {
    // Arrival order is kept, so comparing the result with a list checks the order of the headers
    // as well as their values. Names must match in exact spelling; other headers are dropped.
    std::vector<std::pair<std::string, std::string>> found;
    for (const auto& h : sent["headers"])
      if (std::find(names.begin(), names.end(), h[0].get<std::string>()) != names.end())
        found.emplace_back(h[0], h[1]);
    return found;
  }
};

TEST_F(Providers, EachProviderValueGoesToItsServiceWithExactPathHeadersAndBody) {
  // Bodies are compared as text, so keys stand in alphabetical order without spaces. The Claude
  // body is the same with JSON on or off, which is why one string serves both cases.
  const std::string claude_body =
      R"({"max_tokens":1024,"messages":[{"content":"  user text  ","role":"user"}],"model":"m","system":"SYS あ"})";
  const std::string ollama_messages =
      R"("keep_alive":"30m","messages":[{"content":"SYS あ","role":"system"},{"content":"  user text  ","role":"user"}],"model":"m",)";
  struct Case {
    const char* provider;
    bool json;
    const char* path;
    std::string body;
  };
  // Provider names match by exact case: "Claude", "PROXY" and "" all go to the Ollama path. There,
  // JSON on adds "format":"json" and lowers the temperature from 0.3 to 0.1, while the proxy is
  // only passed the flag and the tier.
  const Case cases[] = {
      {"proxy", true, "/v1/chat", R"({"json":true,"system":"SYS あ","tier":"fast","user":"  user text  "})"},
      {"proxy", false, "/v1/chat", R"({"json":false,"system":"SYS あ","tier":"fast","user":"  user text  "})"},
      {"claude", true, "/v1/messages", claude_body},
      {"claude", false, "/v1/messages", claude_body},
      {"Claude", true, "/api/chat", R"({"format":"json",)" + ollama_messages + R"("options":{"temperature":0.1},"stream":false})"},
      {"PROXY", false, "/api/chat", "{" + ollama_messages + R"("options":{"temperature":0.3},"stream":false})"},
      {"", true, "/api/chat", R"({"format":"json",)" + ollama_messages + R"("options":{"temperature":0.1},"stream":false})"},
      {"ollama", false, "/api/chat", "{" + ollama_messages + R"("options":{"temperature":0.3},"stream":false})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("provider \"") + c.provider + "\" json " + (c.json ? "on" : "off"));
    // Starts each case with no recorded requests, so the size check below counts this call alone
    // and would catch a second request.
    fake.clear();
    fake.set_text("the reply");
    const auto reply = chat(context, request(c.provider, c.json));
    ASSERT_TRUE(reply.ok()) << reply.error();
    EXPECT_EQ(reply.value(), "the reply");
    const Json sent = fake.requests();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["method"], "POST");
    EXPECT_EQ(sent[0]["path"], c.path);
    EXPECT_EQ(sent[0]["body"], c.body);
    const auto headers = headers_named(sent[0], {"x-api-key", "anthropic-version", "content-type"});
    // The stored key may go out for the exact name "claude" only. In the "Claude" case the request
    // goes to the Ollama server, and the list without x-api-key proves that the key stays behind.
    if (std::string(c.provider) == "claude") {
      EXPECT_EQ(headers, (std::vector<std::pair<std::string, std::string>>{
                             {"x-api-key", "sk-test-key"},
                             {"anthropic-version", "2023-06-01"},
                             {"content-type", "application/json"}}));
    } else {
      EXPECT_EQ(headers, (std::vector<std::pair<std::string, std::string>>{{"content-type", "application/json"}}));
    }
  }
}

TEST_F(Providers, ClaudeReplyIsTheFirstBlockThatHasText) {
  // A block counts when its "text" is a string, whatever its type says: the number 5 is passed
  // over and "typeless" is taken. With no such block, or with content that is no array, the call
  // still succeeds with an empty text.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {R"({"content":[{"type":"tool_use","id":"t"},{"type":"text","text":"second"}]})", "second"},
      {R"({"content":[{"text":5},{"type":"other","text":"typeless"}]})", "typeless"},
      {R"({"content":[{"type":"tool_use"}]})", ""},
      {R"({"content":"not an array"})", ""},
  };
  for (const auto& [body, text] : cases) {
    fake.script({{"body", body}});
    const auto reply = chat(context, request("claude", false));
    ASSERT_TRUE(reply.ok()) << body;
    EXPECT_EQ(reply.value(), text) << body;
  }
}

TEST_F(Providers, FailuresGiveEachBranchItsMessage) {
  struct Branch {
    const char* provider;
    std::string connect;
    const char* status;
    const char* parse;
    const char* path;
  };
  // Taken once before the table, because the Ollama connection message quotes the address and must
  // name the same port that is called later.
  const std::string closed = closed_url();
  const Branch branches[] = {
      {"proxy", "Kivraサーバへの接続に失敗: ", "Kivraサーバエラー ", "Kivra応答の解析に失敗: ", "/v1/chat"},
      {"claude", "Claude APIへの接続に失敗: ", "Claude APIエラー ", "Claude応答の解析に失敗: ", "/v1/messages"},
      {"ollama", "Ollamaへの接続に失敗しました（" + closed + "/）: ", "Ollamaエラー ", "Ollama応答の解析に失敗: ",
       "/api/chat"},
  };
  for (const auto& b : branches) {
    SCOPED_TRACE(b.provider);
    // Demands more text than the prefix, so a message that lost its detail after the colon fails
    // here.
    const auto starts_with = [](const Outcome<std::string>& r, const std::string& prefix) {
      return !r.ok() && r.error().starts_with(prefix) && r.error().size() > prefix.size();
    };
    // Error statuses, unreadable answers and answers without the member, from the fake.
    enum class Match { failure, failure_prefix, reply };
    // The match decides how expected is read: the whole error text, the start of an error, or the
    // text of a successful reply.
    struct Case {
      Json reply;
      std::string expected;
      Match match;
    };
    // A streamed answer is not one JSON document, so it must end as a parse failure instead of
    // passing on its partial text.
    const std::string streamed = std::string(b.provider) == "claude" ? "claude_stream" : "ollama_stream";
    // Status 529 has no standard reason phrase, so its message goes straight from the number to
    // the colon. When a 503 body breaks off, the status is still reported with nothing after the
    // colon, whereas a broken body without an error status is a parse failure. Valid JSON lacking
    // the expected member gives an empty reply, not an error.
    const Case cases[] = {
        {{{"status", 500}, {"body", "server exploded"}}, std::string(b.status) + "500 Internal Server Error: server exploded",
         Match::failure},
        {{{"status", 529}, {"body", "overloaded"}}, std::string(b.status) + "529: overloaded", Match::failure},
        {{{"status", 503}, {"body", "partial"}, {"delivery", "breakoff"}},
         std::string(b.status) + "503 Service Unavailable: ", Match::failure},
        {{{"body", "plain words"}}, b.parse, Match::failure_prefix},
        {{{"body", "{\"content\":\"cut"}, {"delivery", "breakoff"}}, b.parse, Match::failure_prefix},
        {{{"shape", streamed}, {"text", "partial reply"}, {"delivery", "chunked"}}, b.parse, Match::failure_prefix},
        {{{"body", "{}"}}, "", Match::reply},
        {{{"body", "[1,2]"}}, "", Match::reply},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(c.reply.dump());
      fake.script(c.reply);
      auto req = request(b.provider, true);
      req.base_url = fake.url();
      const auto reply = chat(context, req);
      if (c.match == Match::reply) {
        ASSERT_TRUE(reply.ok()) << reply.error();
        EXPECT_EQ(reply.value(), c.expected);
      } else if (c.match == Match::failure) {
        ASSERT_FALSE(reply.ok()) << reply.value();
        EXPECT_EQ(reply.error(), c.expected);
      } else {
        EXPECT_TRUE(starts_with(reply, c.expected)) << (reply.ok() ? reply.value() : reply.error());
      }
    }
    // Nothing listening.
    ::setenv("ORMAVEL_PROXY_URL", (closed + "/v1/chat").c_str(), 1);
    // A copy takes the closed address, so the shared context still points at the fake for the next
    // provider. All three addresses are moved to the closed port, though each provider uses just
    // one of them.
    auto with_closed = context;
    with_closed.settings.anthropic_url = closed + "/v1/messages";
    auto req = request(b.provider, false);
    req.base_url = closed + "/";
    EXPECT_TRUE(starts_with(chat(with_closed, req), b.connect));
    ::setenv("ORMAVEL_PROXY_URL", (fake.url() + "/v1/chat").c_str(), 1);
  }
}

TEST_F(Providers, AProxyAddressThatIsNotAUrlOrIsPlainHttpToAnotherMachineSendsNothing) {
  // The fake stands in for an outgoing proxy too: anything sent to another machine would reach it.
  ::setenv("http_proxy", fake.url().c_str(), 1);
  ::setenv("https_proxy", fake.url().c_str(), 1);
  // Covers text that is no URL, an unclosed bracket, plain http to a named host, a scheme other
  // than http on loopback, and plain http to a private-range address, which still counts as
  // another machine.
  for (const char* address : {"not a url", "http://[bad", "http://ai.example.com/v1/chat", "ftp://127.0.0.1/v1/chat",
                              "http://10.0.0.1/v1/chat"}) {
    ::setenv("ORMAVEL_PROXY_URL", address, 1);
    const auto reply = chat(context, request("proxy", true));
    ASSERT_FALSE(reply.ok()) << address;
    EXPECT_TRUE(reply.error().starts_with("Kivraサーバへの接続に失敗: ")) << reply.error();
  }
  ::unsetenv("http_proxy");
  ::unsetenv("https_proxy");
  // Checked once after the loop: a single request from any of the five addresses, direct or
  // through the proxy variables, would show up here.
  EXPECT_TRUE(fake.requests().empty());
}

TEST_F(Providers, ClaudeReadsTheKeyAnewForEveryCallAndSendsNothingWithoutOne) {
  // The context's reader looks at this member at call time, so changing it is enough; the context
  // is not rebuilt.
  claude_key.reset();
  const auto missing = chat(context, request("claude", false));
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error(), "Claude APIキーが未設定です。設定画面で登録してください。");
  EXPECT_TRUE(fake.requests().empty());

  claude_key = "sk-first";
  ASSERT_TRUE(chat(context, request("claude", false)).ok());
  // Changed between two calls on the same context: a key remembered from the first call would make
  // the second request carry "sk-first" again.
  claude_key = "sk-second";
  ASSERT_TRUE(chat(context, request("claude", false)).ok());
  const Json sent = fake.requests();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(headers_named(sent[0], {"x-api-key"}).at(0).second, "sk-first");
  EXPECT_EQ(headers_named(sent[1], {"x-api-key"}).at(0).second, "sk-second");
}

TEST_F(Providers, RunChatAsksForJsonAndReadsTheReplyAsACommand) {
  fake.set_text(R"({"command":"ls"})");
  // JSON is off here on purpose. The body below must still start with the format member, which
  // shows that run_chat turns it on itself.
  auto req = request("ollama", false);
  const auto parsed = run_chat(context, req);
  ASSERT_TRUE(parsed.ok()) << parsed.error();
  EXPECT_EQ(Json(parsed.value()).dump(), R"({"command":"ls","explanation":""})");
  EXPECT_TRUE(fake.requests()[0]["body"].get<std::string>().starts_with(R"({"format":"json")"));

  // The request succeeds but the reply is only spaces, so the failure comes from reading the
  // command, not from the call.
  fake.set_text("   ");
  const auto empty = run_chat(context, req);
  ASSERT_FALSE(empty.ok());
  EXPECT_EQ(empty.error(), "AIから空の応答が返りました");
}

TEST(ProviderAddresses, OllamaBaseLosesEveryTrailingSlashAndProxyUrlFallsBack) {
  EXPECT_EQ(ollama_base("http://h:1///"), "http://h:1");
  EXPECT_EQ(ollama_base("http://h:1"), "http://h:1");
  // An address made of slashes alone shrinks to an empty string instead of keeping one.
  EXPECT_EQ(ollama_base("///"), "");
  AiSettings settings;
  settings.proxy_endpoint = "https://built-in/v1/chat";
  ::unsetenv("ORMAVEL_PROXY_URL");
  EXPECT_EQ(proxy_url(settings), "https://built-in/v1/chat");
  ::setenv("ORMAVEL_PROXY_URL", " http://127.0.0.1:9/x ", 1);
  // The spaces around the address survive, so the variable is not trimmed.
  EXPECT_EQ(proxy_url(settings), " http://127.0.0.1:9/x ") << "used as it is";
  ::setenv("ORMAVEL_PROXY_URL", "http://127.0.0.1/\xff", 1);
  // The byte 0xff cannot occur in UTF-8, so the variable is passed over as if it were unset.
  EXPECT_EQ(proxy_url(settings), "https://built-in/v1/chat") << "not valid UTF-8";
  ::unsetenv("ORMAVEL_PROXY_URL");
}

}  // namespace
}  // namespace ormavel::ai::providers
