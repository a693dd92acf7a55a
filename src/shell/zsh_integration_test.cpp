/*
 * Tests the zsh start-up folder in two ways: by looking at the files and modes that setup leaves
 * on disk, and by running a real zsh on a pseudo-terminal and reading the escape sequences it
 * sends. The shell tests share a fixture that writes a user .zshrc into a temporary home and then
 * builds the start-up folder beside it. That .zshrc sets the prompt the session waits for, so
 * until_prompt returns output only if the user's own file was really read.
 */
#include "shell/shell_integration.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "platform/testing/file_probe.h"
#include "base/testing/temp_dir.h"
#include "shell/testing/shell_session.h"

namespace ormavel::shell {
namespace {

namespace fs = std::filesystem;
using namespace platform::testing;
using base::testing::TempDir;
using testing::folder_report;
using testing::osc_payloads;

void write_file(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// Gives 0 when the file cannot be read, so a missing file differs from an existing one in the
// comparisons below.
ino_t inode_of(const fs::path& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

TEST(ZshIntegrationFolder, WritesFourFilesOnceIntoAPrivateFolder) {
  TempDir parent;
  const auto first = setup_zsh_integration(parent.path());
  ASSERT_TRUE(first.ok()) << first.error;
  EXPECT_EQ(first.dir, parent / "ormavel-zsh");
  EXPECT_EQ(mode_of(first.dir), 0700u);

  // The three files without hooks keep their exact sizes; every file ends with one line feed.
  const std::pair<const char*, std::size_t> sizes[] = {{".zshenv", 499}, {".zprofile", 243}, {".zlogin", 239}};
  for (const auto& [name, size] : sizes) EXPECT_EQ(fs::file_size(first.dir / name), size) << name;
  const std::string zshrc = read_file(first.dir / ".zshrc");
  EXPECT_EQ(std::count(zshrc.begin(), zshrc.end(), '\n'), 27);
  EXPECT_TRUE(zshrc.ends_with("fi\n"));

  // Unchanged files are left alone (a starting shell may be reading them); a changed one is
  // replaced whole by a new file, never rewritten in place.
  const ino_t zshenv_inode = inode_of(first.dir / ".zshenv");
  const std::string zlogin = read_file(first.dir / ".zlogin");
  // Truncates and rewrites the same file, so the inode taken next still belongs to the file that
  // setup has to replace.
  write_file(first.dir / ".zlogin", "echo tampered\n");
  const ino_t tampered_inode = inode_of(first.dir / ".zlogin");

  const auto second = setup_zsh_integration(parent.path());
  ASSERT_TRUE(second.ok()) << second.error;
  EXPECT_EQ(second.dir, first.dir);
  EXPECT_EQ(inode_of(first.dir / ".zshenv"), zshenv_inode);
  EXPECT_EQ(read_file(first.dir / ".zlogin"), zlogin);
  // A different inode shows that a new file took over the name; writing into the old one would
  // have kept the number.
  EXPECT_NE(inode_of(first.dir / ".zlogin"), tampered_inode);
  // Exactly four entries also means that replacing .zlogin left no temporary file behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(first.dir), fs::directory_iterator()), 4);
}

TEST(ZshIntegrationFolder, RefusesFoldersOthersCouldReach) {
  {
    SCOPED_TRACE("a parent that others may write to");
    TempDir parent;
    fs::permissions(parent.path(), fs::perms::all);
    EXPECT_FALSE(setup_zsh_integration(parent.path()).ok());
    // The parent is refused before mkdir runs, so not even an empty folder may appear.
    EXPECT_FALSE(fs::exists(parent / "ormavel-zsh"));
  }
  {
    SCOPED_TRACE("a link planted where the folder goes");
    TempDir parent, elsewhere;
    // mkdir reports EEXIST for the link, which setup tolerates, so it is the folder check after it
    // that must refuse. The empty target then proves that no file was written through the link.
    fs::create_directory_symlink(elsewhere.path(), parent / "ormavel-zsh");
    EXPECT_FALSE(setup_zsh_integration(parent.path()).ok());
    EXPECT_TRUE(fs::is_empty(elsewhere.path()));
  }
  {
    SCOPED_TRACE("our own folder left open is closed again");
    TempDir parent;
    fs::create_directory(parent / "ormavel-zsh");
    // This is mode 0744. The owner is right and only the mode is too open, so setup tightens it to
    // 0700 and succeeds where the other cases fail.
    fs::permissions(parent / "ormavel-zsh", fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read);
    EXPECT_TRUE(setup_zsh_integration(parent.path()).ok());
    EXPECT_EQ(mode_of(parent / "ormavel-zsh"), 0700u);
  }
  // Only root can give a folder to another user, so this case is left out of ordinary runs. Root
  // could also write into that folder regardless of its mode, so finding it empty shows that the
  // owner check stopped setup.
  if (::geteuid() == 0) {
    SCOPED_TRACE("a folder of another user");
    TempDir parent;
    fs::create_directory(parent / "ormavel-zsh");
    ASSERT_EQ(::chown((parent / "ormavel-zsh").c_str(), 65534, 65534), 0);
    EXPECT_FALSE(setup_zsh_integration(parent.path()).ok());
    EXPECT_TRUE(fs::is_empty(parent / "ormavel-zsh"));
  }
}

/// An interactive login zsh, started the way a pane starts it.
class ZshSession : public testing::ShellSession {
 public:
  ZshSession(const fs::path& zdotdir, const std::string& orig_zdotdir, const fs::path& home, const fs::path& cwd,
             const std::vector<std::string>& extra_env = {})
      : ShellSession({"/usr/bin/zsh", "-l", "-i"},
                     testing::shell_environment(home, with(extra_env, {"ZDOTDIR=" + zdotdir.string(),
                                                                       "ORMAVEL_ORIG_ZDOTDIR=" + orig_zdotdir})),
                     cwd) {}

 private:
  // Static because it runs while the arguments of the base class are being built, before any part
  // of the object exists.
  static std::vector<std::string> with(std::vector<std::string> more, const std::vector<std::string>& ours) {
    more.insert(more.end(), ours.begin(), ours.end());
    return more;
  }
};

class ZshShellTest : public ::testing::Test {
 protected:
  TempDir root;
  // Formed from root, so root must be declared first. Only the path is made here; SetUp creates
  // the folder.
  fs::path home = root / "home";
  fs::path zdotdir;

  void SetUp() override {
    fs::create_directory(home);
    // The user's own .zshrc: a fixed prompt to wait for, and one precmd hook of their own.
    write_file(home / ".zshrc",
               "PROMPT='READY> '\n"
               "_user_precmd() { print -n '\\e]9999;user\\a' }\n"
               "precmd_functions+=(_user_precmd)\n");
    const auto setup = setup_zsh_integration(root.path());
    ASSERT_TRUE(setup.ok()) << setup.error;
    zdotdir = setup.dir;
  }

};

TEST_F(ZshShellTest, ReportsPromptsCommandsAndTheirStatus) {
  ZshSession zsh(zdotdir, home.string(), home, home);
  ASSERT_TRUE(zsh.started());

  {
    SCOPED_TRACE("first prompt: user hook, title, folder, prompt start; no command end");
    // The user's hook comes first because .zshrc sources the user's file before it adds our hooks.
    // The command-end hook runs even earlier but returns silently, as no start time has been
    // recorded yet.
    EXPECT_EQ(osc_payloads(zsh.until_prompt()),
              (std::vector<std::string>{"9999;user", "2;~", folder_report(home.string()), "133;A"}));
  }
  {
    SCOPED_TRACE("an empty line: no command start or end");
    // zsh does not call preexec for an empty line, so no start time is set and the output equals
    // that of the first prompt.
    zsh.type("\r");
    EXPECT_EQ(osc_payloads(zsh.until_prompt()),
              (std::vector<std::string>{"9999;user", "2;~", folder_report(home.string()), "133;A"}));
  }
  {
    SCOPED_TRACE("a failed command: its end comes first at the next prompt, with status and seconds");
    zsh.type("(exit 2)\r");
    const auto payloads = osc_payloads(zsh.until_prompt());
    ASSERT_EQ(payloads.size(), 6u) << ::testing::PrintToString(payloads);
    EXPECT_EQ(payloads[0], "133;C");
    // The status must be exactly 2, which holds only if the hook reads $? before other hooks
    // change it. The seconds depend on the machine, so any whole number passes.
    EXPECT_TRUE(std::regex_match(payloads[1], std::regex(R"(133;D;2;\d+)"))) << payloads[1];
    EXPECT_EQ(std::vector<std::string>(payloads.begin() + 2, payloads.end()),
              (std::vector<std::string>{"9999;user", "2;~", folder_report(home.string()), "133;A"}));
  }
}

TEST_F(ZshShellTest, FolderReportSurvivesPercentSpacesAndEscapes) {
  // A name that prompt expansion would mangle ("%b") and that would inject a colour change.
  const std::string weird = "a%b c\x1b[31m";
  fs::create_directory(root / weird);
  // The name travels in a variable because the line editor would take a typed escape character as
  // a key press.
  ZshSession zsh(zdotdir, home.string(), home, home, {"WEIRD=" + (root / weird).string()});
  ASSERT_TRUE(zsh.started());
  zsh.until_prompt();

  zsh.type("cd \"$WEIRD\"\r");
  const std::string output = zsh.until_prompt();
  const auto payloads = osc_payloads(output);
  // Each byte outside the safe set becomes a percent sign and two hex digits: "%" is %25, the
  // space %20, the escape %1B and "[" %5B, while "31m" stays as it is.
  const std::string folder = folder_report(root.path().string() + "/a%25b%20c%1B%5B31m");
  // Both chpwd and precmd report title and folder, so each appears twice: start, title, folder,
  // end, user hook, title, folder, prompt start.
  ASSERT_EQ(payloads.size(), 8u) << ::testing::PrintToString(payloads);
  // During the command (change of folder), then at the prompt.
  EXPECT_EQ(payloads[0], "133;C");
  EXPECT_EQ(payloads[2], folder);
  EXPECT_TRUE(std::regex_match(payloads[3], std::regex(R"(133;D;0;\d+)"))) << payloads[3];
  EXPECT_EQ(payloads[4], "9999;user");
  EXPECT_EQ(payloads[6], folder);
  EXPECT_EQ(payloads[7], "133;A");
  for (int title : {1, 5}) {
    SCOPED_TRACE(payloads[title]);
    EXPECT_TRUE(payloads[title].starts_with("2;a%b c"));
    EXPECT_EQ(payloads[title].find_first_of("\x1b\a"), std::string::npos);
  }
  // The escape of the name never reaches the terminal raw.
  EXPECT_EQ(output.find("\x1b[31m"), std::string::npos);
}

TEST_F(ZshShellTest, UserFolderFallsBackToHomeWhenItPointsAtUs) {
  // One case for each condition of the guard: empty, equal to ZDOTDIR, and a different path whose
  // last part is ormavel-zsh. The third folder need not exist, since only its name is compared.
  const std::string cases[] = {"", zdotdir.string(), (root / "other" / "ormavel-zsh").string()};
  for (const auto& orig : cases) {
    SCOPED_TRACE("ORMAVEL_ORIG_ZDOTDIR=" + orig);
    ZshSession zsh(zdotdir, orig, home, home);
    ASSERT_TRUE(zsh.started());
    // The prompt and the hook come from the user's .zshrc in the home folder.
    const auto payloads = osc_payloads(zsh.until_prompt());
    EXPECT_EQ(payloads, (std::vector<std::string>{"9999;user", "2;~", folder_report(home.string()), "133;A"}));
    // The echoed line holds just the variable's name, so the path can be found only in what print
    // writes.
    zsh.type("print -r -- $HISTFILE\r");
    EXPECT_NE(zsh.until_prompt().find((home / ".zsh_history").string()), std::string::npos);
  }
}

}  // namespace
}  // namespace ormavel::shell
