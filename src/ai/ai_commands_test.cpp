/*
 * Runs the AI commands against a fake server and checks both ends: the request the server recorded
 * and the JSON or message that came back. The fixture supplies the context, the fake and the
 * Claude key, which tests adjust before a call. Replies are set or scripted ahead of the call that
 * consumes them, and loops that read requests by index clear the fake in each round. The Prompts
 * tests need no server. One test redirects the process's standard error and restores it before
 * asserting.
 */
#include "ai/ai_commands.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <openssl/sha.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>

#include "ai/prompts.h"
#include "ai/testing/provider_fixture.h"
#include "base/testing/temp_dir.h"

namespace ormavel::ai::commands {
namespace {

using Json = nlohmann::json;

// Loops over every command use this list, so a command added to AiCommand has to be added here by
// hand.
const AiCommand kAll[] = {AiCommand::generate, AiCommand::explain, AiCommand::ask, AiCommand::wallpaper,
                          AiCommand::plan};

std::string sha256_hex(const std::string& text) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest);
  std::ostringstream hex;
  // The cast prints a number instead of a character, and the "0" keeps two digits per byte: 10
  // gives "0a", so a digest is 64 characters long.
  for (unsigned char byte : digest) hex << std::hex << (byte < 16 ? "0" : "") << static_cast<int>(byte);
  return hex.str();
}

class AiCommands : public testing::ProviderFixture {
 protected:
  AiTarget ollama() { return {"ollama", fake.url(), "m"}; }
  /// The Ollama request's messages: system prompt and user text.
  std::pair<std::string, std::string> sent_messages(std::size_t index = 0) {
    // The fake records the body as a string, so it is parsed here a second time. at() throws when
    // no such request arrived, which fails the test.
    const Json body = Json::parse(fake.requests().at(index)["body"].get<std::string>());
    return {body["messages"][0]["content"], body["messages"][1]["content"]};
  }
};

TEST_F(AiCommands, AnEmptyMainArgumentFailsAtOnceWithItsMessage) {
  const std::pair<AiCommand, const char*> messages[] = {
      {AiCommand::generate, "リクエストが空です"},   {AiCommand::explain, "説明対象がありません"},
      {AiCommand::ask, "質問が空です"},              {AiCommand::wallpaper, "希望する雰囲気が空です"},
      {AiCommand::plan, "やりたいことが空です"},
  };
  for (const auto& [command, message] : messages) {
    for (const char* blank : {"", "   ", "\n\t ", "\xe3\x80\x80"}) {  // the last: an ideographic space
      for (const char* provider : {"ollama", "claude", "proxy"}) {
        const auto result = run_ai_command(context, command, {provider, fake.url(), "m"}, blank, "history");
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error(), message);
      }
    }
  }
  // The emptiness test comes before any provider is chosen: 5 commands, 4 blanks and 3 providers
  // make 60 calls, and none sends a request.
  EXPECT_TRUE(fake.requests().empty());
}

TEST(Prompts, NameTheGivenSystemAndShellAndKeepTheirOtherText) {
  // With macOS and zsh the prompts are the texts they were first written as.
  const std::pair<std::string, std::size_t> first[] = {
      {"e1037349519f8456c0d39e25200c7bf572d8384f6c344a9c7ea9d8324da37551", 1211},
      {"587e7b54861dac0a475c3267c0f2744a2649425136c4c3af1be10414af6218c4", 1020},
      {"42ba1a03b3a2da57de55b5b41d344ef1ef2d90423770517afff3947efcf13fe1", 366},
      {"33eed7ba09bca0dff5763b37922f473acfb2adb579d356433338acf5b663ce5c", 948},
      {"29ee98b2ce7b257c510da20abb0dd8bf60388cbe6d2aee9fe8bdf41d784e5622", 1682},
  };
  // The order must match first, because the loop below pairs texts and digests by index.
  const auto all = [](const prompts::Prompts& p) {
    return std::vector<std::string>{p.generate, p.explain, p.ask, p.wallpaper, p.plan};
  };
  const auto mac = all(prompts::make_prompts({"macOS", "zsh"}));
  for (std::size_t i = 0; i < mac.size(); ++i) {
    EXPECT_EQ(sha256_hex(mac[i]), first[i].first) << i;
    // The size counts UTF-8 bytes, not characters. It shows at once whether a changed digest comes
    // with a changed length.
    EXPECT_EQ(mac[i].size(), first[i].second) << i;
  }

  const auto debian = prompts::make_prompts({"Debian GNU/Linux 12 (bookworm)", "bash"});
  EXPECT_TRUE(debian.generate.starts_with("あなたは Debian GNU/Linux 12 (bookworm) の bash ターミナルを使う"));
  EXPECT_NE(debian.generate.find("それを実現する bash のコマンド"), std::string::npos);
  EXPECT_NE(debian.explain.find("次にやるべき bash コマンド"), std::string::npos);
  EXPECT_TRUE(debian.ask.starts_with("あなたは Debian GNU/Linux 12 (bookworm) のターミナル"));
  EXPECT_NE(debian.plan.find("実行するbashコマンド"), std::string::npos);
  // Catches a system or shell name left fixed in a prompt when others were given.
  for (const auto& text : all(debian)) {
    EXPECT_EQ(text.find("macOS"), std::string::npos) << text;
    EXPECT_EQ(text.find("zsh"), std::string::npos) << text;
  }
}

TEST(Prompts, TheSystemComesFromOsReleaseAndTheShellFromItsPath) {
  base::testing::TempDir dir;
  struct Case {
    const char* os_release;  // nullptr: no such file
    const char* shell;
    prompts::System expected;
  };
  // Covers quoting, escapes and fallbacks. In double quotes \$ becomes $. Control characters are
  // dropped, so ESC leaves "[31m" behind and "ba\nsh" becomes "bash". A missing, empty or invalid
  // UTF-8 name gives "Linux"; a null or empty shell, or a path ending in a slash, gives "bash".
  const Case cases[] = {
      {"NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n", "/bin/bash",
       {"Debian GNU/Linux 12 (bookworm)", "bash"}},
      {"PRETTY_NAME='Fedora Linux 40'\n", "/usr/bin/fish", {"Fedora Linux 40", "fish"}},
      {"PRETTY_NAME=Alpine\n", "zsh", {"Alpine", "zsh"}},
      {"PRETTY_NAME=\"Say \\\"hi\\\" \\$x\"\n", "/bin/sh", {"Say \"hi\" $x", "sh"}},
      {"PRETTY_NAME=\"A\x1b[31mB\"\n", "/bin/ba\nsh", {"A[31mB", "bash"}},
      {"NAME=Debian\n", nullptr, {"Linux", "bash"}},
      {"PRETTY_NAME=\"\"\n", "", {"Linux", "bash"}},
      {"PRETTY_NAME=\"\xff\xfe\"\n", "/bin/", {"Linux", "bash"}},
      {nullptr, "/bin/bash", {"Linux", "bash"}},
  };
  for (const auto& c : cases) {
    const auto file = dir / "os-release";
    // The case without a file must not find the one written in the round before.
    std::filesystem::remove(file);
    // The temporary stream closes at the end of the statement, so the text is on disk before
    // read_system opens the file.
    if (c.os_release) std::ofstream(file) << c.os_release;
    const auto system = prompts::read_system({file}, c.shell);
    EXPECT_EQ(system.name, c.expected.name) << (c.os_release ? c.os_release : "(none)");
    EXPECT_EQ(system.shell, c.expected.shell) << (c.shell ? c.shell : "(none)");
  }
  // The first file that opens is the one read, as os-release(5) orders them.
  std::ofstream(dir / "second") << "PRETTY_NAME=Second\n";
  EXPECT_EQ(prompts::read_system({dir / "missing", dir / "second"}, nullptr).name, "Second");
}

TEST_F(AiCommands, EachCommandSendsItsPromptAndTextAndReadsItsReply) {
  struct Case {
    AiCommand command;
    std::string prompts::Prompts::*prompt;
    const char* tier;
    std::string reply;
    Json expected;
  };
  // The expected values show how far each reply is read: a missing explanation becomes "", a JSON
  // fence around a command is removed, but the wallpaper's svg fence stays because text replies
  // lose only their outer white space.
  const Case cases[] = {
      {AiCommand::generate, &prompts::Prompts::generate, "fast", R"({"command":"ls"})",
       {{"command", "ls"}, {"explanation", ""}}},
      {AiCommand::explain, &prompts::Prompts::explain, "fast",
       "```json\n{\"command\":\"\",\"explanation\":\"why\"}\n```", {{"command", ""}, {"explanation", "why"}}},
      {AiCommand::ask, &prompts::Prompts::ask, "fast", "  \n plain answer \n", "plain answer"},
      {AiCommand::wallpaper, &prompts::Prompts::wallpaper, "smart", " ```svg\n<svg/>\n``` ", "```svg\n<svg/>\n```"},
      {AiCommand::plan, &prompts::Prompts::plan, "smart",
       R"({"steps":[{"command":"ls","explanation":"see"}],"done":false,"message":"go"})",
       {{"steps", {{{"command", "ls"}, {"explanation", "see"}}}}, {"done", false}, {"message", "go"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(command_name(c.command)));
    // Without this, request 0 would still be the one from the previous round.
    fake.clear();
    fake.set_text(c.reply);
    const auto result = run_ai_command(context, c.command, ollama(), "  ls  ");
    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_EQ(result.value(), c.expected);
    const auto [system, user] = sent_messages();
    // Prompts are compared with local_prompts(), so the test holds on whatever system and shell it
    // runs.
    EXPECT_EQ(system, prompts::local_prompts().*c.prompt);
    EXPECT_EQ(user, c.command == AiCommand::plan ? "やりたいこと:\nls" : "  ls  ") << "only the plan trims its text";

    // The hosted service gets the command's tier.
    fake.clear();
    fake.set_text(c.reply);
    // The base URL is empty and the request still reaches the fake, so the proxy's address does
    // not come from the target.
    ASSERT_TRUE(run_ai_command(context, c.command, {"proxy", "", "m"}, "x").ok());
    EXPECT_EQ(Json::parse(fake.requests().at(0)["body"].get<std::string>())["tier"], c.tier);
  }
}

TEST_F(AiCommands, PlanTextHoldsTheTrimmedGoalAndAHistoryOnlyWhenThereIsOne) {
  // History is trimmed before it is tested for emptiness, so "\n\n" gives the same text as no
  // history: no heading is added. Line breaks inside the history stay.
  const std::tuple<const char*, const char*, const char*> cases[] = {
      {"  set up git \n", " $ git init\n(exit 0)\n\n", "やりたいこと:\nset up git\n\nこれまでの実行履歴:\n$ git init\n(exit 0)"},
      {"goal", "", "やりたいこと:\ngoal"},
      {"goal", "\n\n", "やりたいこと:\ngoal"},
  };
  fake.set_text(R"({"steps":[],"done":true,"message":"done"})");
  for (const auto& [goal, history, text] : cases) {
    fake.clear();
    fake.set_text(R"({"steps":[],"done":true,"message":"done"})");
    ASSERT_TRUE(run_ai_command(context, AiCommand::plan, ollama(), goal, history).ok());
    EXPECT_EQ(sent_messages().second, text);
    // Compares the raw body, so "format" has to be its first key; in sorted order it comes before
    // "messages" and "model".
    EXPECT_TRUE(fake.requests()[0]["body"].get<std::string>().starts_with(R"({"format":"json")"));
  }
  // Here the provider answers, but the text holds no plan, so the failure comes from reading the
  // reply.
  fake.set_text("no plan here");
  const auto unreadable = run_ai_command(context, AiCommand::plan, ollama(), "goal");
  ASSERT_FALSE(unreadable.ok());
  EXPECT_EQ(unreadable.error(), "AIの手順を解釈できませんでした");
}

TEST_F(AiCommands, ProviderFailuresComeBackUnchanged) {
  // With no key the Claude provider fails for all five commands. They cover both ways out of
  // run_ai_command: generate and explain through run_chat, the others through chat.
  claude_key.reset();
  for (AiCommand command : kAll) {
    const auto result = run_ai_command(context, command, {"claude", "", "m"}, "question");
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), "Claude APIキーが未設定です。設定画面で登録してください。");
  }
}

TEST_F(AiCommands, AHungRequestEndsAtItsLimitAndDelaysNoOtherRequest) {
  // Long enough for both slow answers to finish while the first request still waits, and short
  // enough to end the test.
  context.settings.request_limit = std::chrono::seconds(4);
  fake.script({{"delivery", "hang"}});
  // The loop below waits until the fake has this request, so that the hanging reply goes to it and
  // not to one of the later two.
  auto hung = std::async(std::launch::async, [&] { return run_ai_command(context, AiCommand::ask, ollama(), "q"); });
  while (fake.requests().empty()) std::this_thread::sleep_for(std::chrono::milliseconds(20));

  // Two slow answers at once, both while the first request still waits.
  for (int i = 0; i < 2; ++i) fake.script({{"shape", "ollama"}, {"text", "slow"}, {"delivery", "slow"}, {"delayMs", 150}});
  // launch::async starts the call at once; a deferred one would run only inside get(), and the two
  // would not overlap.
  auto first = std::async(std::launch::async, [&] { return run_ai_command(context, AiCommand::ask, ollama(), "a"); });
  auto second = std::async(std::launch::async, [&] { return run_ai_command(context, AiCommand::ask, ollama(), "b"); });
  const auto a = first.get();
  const auto b = second.get();
  ASSERT_TRUE(a.ok() && b.ok());
  EXPECT_EQ(a.value(), "slow");
  EXPECT_EQ(b.value(), "slow");
  // A wait of zero only asks for the state: timeout means the first call is still running after
  // both others have answered.
  EXPECT_EQ(hung.wait_for(std::chrono::seconds(0)), std::future_status::timeout);

  const auto timed_out = hung.get();
  ASSERT_FALSE(timed_out.ok());
  // The reason after the prefix depends on the network library, so the test only requires that
  // there is one.
  const std::string prefix = "Ollamaへの接続に失敗しました（" + fake.url() + "）: ";
  EXPECT_TRUE(timed_out.error().starts_with(prefix) && timed_out.error().size() > prefix.size()) << timed_out.error();
}

TEST_F(AiCommands, NeitherKeyNorPromptReachesStandardErrorOrAMessage) {
  const std::string key = "sk-PLANTED-KEY-31337";
  const std::string prompt = "PLANTED-PROMPT-TEXT-4242";
  // Gives the Claude calls a key to send, without which they would fail before the key could
  // appear anywhere.
  claude_key = key;
  base::testing::TempDir dir;
  const auto captured = dir / "stderr.txt";
  // Keeps the real standard error so that it can be put back. Redirecting the descriptor also
  // catches output from C libraries, which replacing the buffer of std::cerr would miss.
  const int saved = ::dup(2);
  const int file = ::open(captured.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ::dup2(file, 2);
  ::close(file);

  // Messages are collected here and checked after the restore; an ASSERT returning from inside the
  // loops would leave descriptor 2 on the file.
  std::vector<std::string> messages;
  const std::string closed = closed_url();
  // From a usable proxy text over an error status and malformed JSON to a broken body and a closed
  // connection, so that different failure messages are produced.
  const Json replies[] = {
      {{"shape", "proxy"}, {"text", "fine"}}, {{"status", 500}, {"body", "no"}}, {{"body", "not json"}},
      {{"body", "{\"a\":"}, {"delivery", "breakoff"}}, {{"delivery", "close"}},
  };
  for (AiCommand command : kAll) {
    for (const char* provider : {"proxy", "claude", "ollama"}) {
      for (const auto& reply : replies) {
        fake.script(reply);
        // The prompt is passed as main argument and as history, so plan's second text is covered
        // too.
        const auto result = run_ai_command(context, command, {provider, fake.url(), "m"}, prompt, prompt);
        messages.push_back(result.ok() ? result.value().dump() : result.error());
      }
      const auto refused = run_ai_command(context, command, {provider, closed, "m"}, prompt, prompt);
      messages.push_back(refused.ok() ? refused.value().dump() : refused.error());
    }
  }
  ::fflush(stderr);
  ::dup2(saved, 2);
  ::close(saved);

  // Read after the flush and the restore, so buffered output is already in the file.
  std::ifstream in(captured);
  std::stringstream written;
  written << in.rdbuf();
  EXPECT_EQ(written.str().find(key), std::string::npos);
  EXPECT_EQ(written.str().find(prompt), std::string::npos);
  for (const auto& message : messages) {
    EXPECT_EQ(message.find(key), std::string::npos) << message;
    EXPECT_EQ(message.find(prompt), std::string::npos) << message;
  }
  // Guards against an empty success: if no request had gone out, the searches above would prove
  // little.
  EXPECT_GT(fake.requests().size(), 0u);
}

}  // namespace
}  // namespace ormavel::ai::commands
