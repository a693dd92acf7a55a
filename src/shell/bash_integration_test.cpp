/*
 * Drives a real interactive bash through the generated start-up file and checks the OSC sequences
 * it prints. The fixture builds a temporary home and writes the integration files; each test then
 * writes the user's own start-up files, starts a session and alternates type with until_prompt.
 * The output of one such round is cut into its OSC payloads, whose order is the main thing
 * compared. The user's files must set PS1 to the fixed prompt, since until_prompt waits for it.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "base/testing/temp_dir.h"
#include "platform/testing/file_probe.h"
#include "pty-core/login_shell.h"
#include "shell/shell_integration.h"
#include "shell/testing/shell_session.h"

namespace ormavel::shell {
namespace {

namespace fs = std::filesystem;
using base::testing::TempDir;
using platform::testing::mode_of;
using platform::testing::read_file;
using testing::folder_report;
using testing::osc_payloads;

void write_file(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

/// An interactive bash, started the way a pane starts it.
class BashSession : public testing::ShellSession {
 public:
  // Delegates so that the finished environment, with the start-up file's path added, can feed both
  // the argument list and the session.
  BashSession(const fs::path& startup_file, const fs::path& home, const std::vector<std::string>& extra_env = {})
      : BashSession(testing::shell_environment(home, with_startup_file(extra_env, startup_file)), home) {}

 private:
  // The hooks are installed only from bash 5.1 on, so with an older /usr/bin/bash the mark checks
  // below fail.
  BashSession(const std::vector<std::string>& env, const fs::path& home)
      : ShellSession(pty::login_shell_argv("/usr/bin/bash", env), env, home) {}
  static std::vector<std::string> with_startup_file(std::vector<std::string> env, const fs::path& file) {
    env.push_back(std::string(pty::kBashStartupVariable) + "=" + file.string());
    return env;
  }
};

class BashShellTest : public ::testing::Test {
 protected:
  TempDir root;
  // Built from root, so it must stay declared after it.
  fs::path home = root / "home";
  fs::path startup_file;

  void SetUp() override {
    fs::create_directory(home);
    const auto setup = setup_bash_integration(root.path());
    ASSERT_TRUE(setup.ok()) << setup.error;
    EXPECT_EQ(mode_of(setup.dir), 0700u);
    startup_file = setup.dir / "bashrc";
    ASSERT_TRUE(fs::is_regular_file(startup_file));
  }

  /// The user's ~/.bashrc: a fixed prompt to wait for, then `more`.
  void user_bashrc(const std::string& more) { write_file(home / ".bashrc", "PS1='READY> '\n" + more); }
};

// The single quotes keep $? unexpanded until the hook runs, so each prompt reports the status the
// hook itself sees: user0 after success, user2 after (exit 2).
const std::string kUserHook = R"(PROMPT_COMMAND='printf "\e]9999;user%s\a" "$?"')" "\n";

TEST_F(BashShellTest, ReportsPromptsCommandsAndTheirStatusAsTheZshFilesDo) {
  user_bashrc(kUserHook);
  BashSession bash(startup_file, home);
  ASSERT_TRUE(bash.started());
  // Title, folder and prompt start, in the order _ormavel_prompt_start prints them; the title is ~
  // because the session sits in its home.
  const std::vector<std::string> at_prompt = {"2;~", folder_report(home.string()), "133;A"};
  const auto prompt_after = [&](const std::string& user) {
    std::vector<std::string> payloads{"9999;user" + user};
    payloads.insert(payloads.end(), at_prompt.begin(), at_prompt.end());
    return payloads;
  };
  {
    SCOPED_TRACE("first prompt: user hook, title, folder, prompt start; no command end");
    EXPECT_EQ(osc_payloads(bash.until_prompt()), prompt_after("0"));
  }
  {
    SCOPED_TRACE("an empty line: no command start or end");
    // PS0 is not shown for an empty line, so no start time is stored and _ormavel_cmd_end prints
    // nothing.
    bash.type("\r");
    EXPECT_EQ(osc_payloads(bash.until_prompt()), prompt_after("0"));
  }
  {
    SCOPED_TRACE("a failed command: its end comes first, and the user's hook still sees its status");
    // The parentheses run exit in a subshell, which leaves status 2 without ending the session.
    bash.type("(exit 2)\r");
    const auto payloads = osc_payloads(bash.until_prompt());
    // Command start, command end, the user's hook and the three prompt payloads make six.
    ASSERT_EQ(payloads.size(), 6u) << ::testing::PrintToString(payloads);
    EXPECT_EQ(payloads[0], "133;C");
    EXPECT_TRUE(std::regex_match(payloads[1], std::regex(R"(133;D;2;\d+)"))) << payloads[1];
    EXPECT_EQ(std::vector<std::string>(payloads.begin() + 2, payloads.end()), prompt_after("2"));
  }
  {
    SCOPED_TRACE("a line of several commands starts once; its seconds count");
    // The end mark carries the last command's status, 1 from false, and whole seconds, at least 1
    // after the sleep.
    bash.type("sleep 1; true; false\r");
    const auto payloads = osc_payloads(bash.until_prompt());
    ASSERT_EQ(payloads.size(), 6u) << ::testing::PrintToString(payloads);
    EXPECT_EQ(payloads[0], "133;C");
    EXPECT_TRUE(std::regex_match(payloads[1], std::regex(R"(133;D;1;[1-9]\d*)"))) << payloads[1];
  }
}

TEST_F(BashShellTest, KeepsTheUsersPromptCommandDebugTrapAndPrompts) {
  const struct {
    const char* name;
    std::string prompt_command;
    std::vector<std::string> user_reports;
  } cases[] = {
      {"a string", kUserHook, {"9999;user0"}},
      {"an array",
       R"(PROMPT_COMMAND=('printf "\e]9999;one\a"' 'printf "\e]9999;two%s\a" "$?"'))" "\n",
       {"9999;one", "9999;two0"}},
      {"none", "", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one home, so a log left by the previous case would satisfy the trap check.
    fs::remove(home / "debug.log");
    user_bashrc(c.prompt_command + R"(trap 'echo "$BASH_COMMAND" >> ~/debug.log' DEBUG)" "\nPS0='<user-ps0>'\n");
    BashSession bash(startup_file, home);
    ASSERT_TRUE(bash.started());
    bash.until_prompt();
    bash.type("echo typed-by-user\r");
    const std::string output = bash.until_prompt();
    // The user's PS0 text comes after our own mark and directly before the command's output.
    EXPECT_NE(output.find("<user-ps0>typed-by-user"), std::string::npos) << output;
    const auto payloads = osc_payloads(output);
    ASSERT_GE(payloads.size(), 2u) << ::testing::PrintToString(payloads);
    EXPECT_EQ(payloads[0], "133;C");
    EXPECT_TRUE(payloads[1].starts_with("133;D;0;")) << payloads[1];
    // Cuts off command start and end in front and title, folder and prompt start at the back. The
    // array case has 7 payloads, which leaves its 2 hooks in their order.
    const std::vector<std::string> user(payloads.begin() + 2, payloads.end() - 3);
    EXPECT_EQ(user, c.user_reports);
    EXPECT_EQ(payloads.back(), "133;A");
    // The user's trap ran for the command; PS1 is the user's, or no prompt came.
    EXPECT_NE(read_file(home / "debug.log").find("echo typed-by-user\n"), std::string::npos);
  }
}

TEST_F(BashShellTest, FolderReportSurvivesPercentSpacesAndEscapes) {
  user_bashrc("");
  const std::string weird = "a%b c\x1b[31m";
  fs::create_directory(root / weird);
  // The path travels in a variable, so the echo of the typed line holds no raw escape and the last
  // check judges only what the hooks print.
  BashSession bash(startup_file, home, {"WEIRD=" + (root / weird).string()});
  ASSERT_TRUE(bash.started());
  bash.until_prompt();

  bash.type("cd \"$WEIRD\"\r");
  const std::string output = bash.until_prompt();
  const auto payloads = osc_payloads(output);
  // No user hook here: command start, command end, title, folder and prompt start.
  ASSERT_EQ(payloads.size(), 5u) << ::testing::PrintToString(payloads);
  // The title keeps the percent sign and turns the control character into a question mark.
  EXPECT_EQ(payloads[2], "2;a%b c?[31m");
  // Percent, space, escape and bracket lie outside the hook's safe set and become %25, %20, %1B
  // and %5B.
  EXPECT_EQ(payloads[3], folder_report(root.path().string() + "/a%25b%20c%1B%5B31m"));
  EXPECT_EQ(output.find("\x1b[31m"), std::string::npos);
}

TEST_F(BashShellTest, ReadsTheUsersFilesAsALoginShellWould) {
  // Each file logs its own name when read, so read.log shows both which files ran and in what
  // order. Each sets PS1 too, because any of them may be the only one read.
  const auto reads = [](const std::string& name) { return "PS1='READY> '; echo " + name + " >> ~/read.log\n"; };
  const struct {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;
    std::string read;
  } cases[] = {
      {"only a .bashrc", {{".bashrc", reads(".bashrc")}}, ".bashrc\n"},
      {"Debian's .profile, which reads .bashrc",
       {{".profile", reads(".profile") + "[ -f ~/.bashrc ] && . ~/.bashrc\n"}, {".bashrc", reads(".bashrc")}},
       ".profile\n.bashrc\n"},
      {"a .bash_profile wins over .profile and leaves .bashrc out",
       {{".bash_profile", reads(".bash_profile")}, {".profile", reads(".profile")}, {".bashrc", reads(".bashrc")}},
       ".bash_profile\n"},
      {"a .bash_login before .profile", {{".bash_login", reads(".bash_login")}, {".profile", reads(".profile")}}, ".bash_login\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the previous case's start-up files and its read.log, to which the files only append.
    fs::remove_all(home);
    fs::create_directory(home);
    for (const auto& [name, text] : c.files) write_file(home / name, text);
    BashSession bash(startup_file, home);
    ASSERT_TRUE(bash.started());
    // Waiting for the prompt first means the start-up files have finished before the log is read.
    EXPECT_EQ(osc_payloads(bash.until_prompt()).back(), "133;A");
    EXPECT_EQ(read_file(home / "read.log"), c.read);
  }
}

}  // namespace
}  // namespace ormavel::shell
