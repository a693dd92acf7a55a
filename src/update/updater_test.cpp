/*
 * Runs the updater end to end against a local HTTP server, with keys and signatures made by the
 * minisign tool and packages written by libarchive. The suite creates one temporary folder with
 * two key pairs and a good package; each test gets its own installed tree below it. The tests
 * compare snapshots of that tree before and after, so a refused update must leave names, modes,
 * contents and links as they were. Child processes are used where a step gives up user rights or
 * replaces the running program.
 */
#include "update/updater.h"

#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <span>
#include <sstream>

#include "host/restart_program.h"
#include "update/package_install.h"
#include "update/testing/local_http_server.h"

namespace ormavel::update {
namespace {

namespace fs = std::filesystem;
using testing::LocalHttpServer;
using testing::Reply;

std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void write_text(const fs::path& path, const std::string& text, fs::perms mode = fs::perms(0644)) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
  fs::permissions(path, mode);
}

// Returns void because ASSERT_EQ needs that; a failure ends this helper, not the caller.
void run(const std::string& command) { ASSERT_EQ(std::system(command.c_str()), 0) << command; }

/// Every entry under root: its kind, mode and content or link target.
std::map<std::string, std::string> snapshot(const fs::path& root) {
  std::map<std::string, std::string> tree;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    // Looks at the entry itself, not at what a link points to, so a link replaced by a copy of its
    // target shows up as a difference.
    const auto status = entry.symlink_status();
    const auto mode = std::to_string(static_cast<int>(status.permissions()));
    const auto rel = fs::relative(entry.path(), root).string();
    if (fs::is_symlink(status)) tree[rel] = "link " + fs::read_symlink(entry.path()).string();
    else if (fs::is_directory(status)) tree[rel] = "dir " + mode;
    else tree[rel] = "file " + mode + " " + read_text(entry.path());
  }
  return tree;
}

struct TarEntry {
  std::string path;
  std::string content;  ///< for files
  std::string link;     ///< a symbolic link's target, or a hard link's with hard set
  bool hard = false;
  int mode = 0644;
};

TarEntry file(std::string path, std::string content, int mode = 0644) { return {std::move(path), std::move(content), "", false, mode}; }
TarEntry symlink(std::string path, std::string target) { return {std::move(path), "", std::move(target), false, 0777}; }
TarEntry hardlink(std::string path, std::string target) { return {std::move(path), "", std::move(target), true, 0644}; }

/// A tar holding exactly these entries, as any tool could write it.
std::string make_tar(const std::vector<TarEntry>& entries) {
  // Entries must fit in this 1 MiB buffer; libarchive reports the bytes written through used, and
  // the string is cut to that length at the end.
  std::string out(1 << 20, '\0');
  std::size_t used = 0;
  archive* tar = archive_write_new();
  archive_write_set_format_pax_restricted(tar);
  archive_write_open_memory(tar, out.data(), out.size(), &used);
  for (const auto& e : entries) {
    archive_entry* entry = archive_entry_new();
    archive_entry_set_pathname(entry, e.path.c_str());
    archive_entry_set_perm(entry, e.mode);
    if (e.hard) {
      // A hard link is a regular-file entry that names another entry and carries no data of its
      // own, so no size is set.
      archive_entry_set_filetype(entry, AE_IFREG);
      archive_entry_set_hardlink(entry, e.link.c_str());
    } else if (!e.link.empty()) {
      archive_entry_set_filetype(entry, AE_IFLNK);
      archive_entry_set_symlink(entry, e.link.c_str());
    } else {
      archive_entry_set_filetype(entry, AE_IFREG);
      // The size belongs to the header, so it has to be known before the content is written.
      archive_entry_set_size(entry, static_cast<la_int64_t>(e.content.size()));
    }
    archive_write_header(tar, entry);
    if (!e.content.empty()) archive_write_data(tar, e.content.data(), e.content.size());
    archive_entry_free(entry);
  }
  // Closing writes the end of the archive and brings used to its final value, so it must come
  // before the resize.
  archive_write_close(tar);
  archive_write_free(tar);
  out.resize(used);
  return out;
}

std::span<const std::uint8_t> bytes_of(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// The new program leaves a file saying how it was started.
const std::string kNewProgram = "#!/bin/sh\necho \"new program $*\" > \"$ORMAVEL_TEST_MARK\"\n";

/// Keys made with minisign, a good package and an installed tree to update.
class Updater : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    char pattern[] = "/tmp/ormavel-update-XXXXXX";
    dir_ = new fs::path(::mkdtemp(pattern));
    // The program trusts "our" key; "other" makes signatures that are valid in themselves but come
    // from the wrong key.
    for (const char* name : {"our", "other"})
      run("minisign -G -W -p " + (*dir_ / name).string() + ".pub -s " + (*dir_ / name).string() + ".sec >/dev/null");
    // The new tree has a program, a plain file and a link inside the tree, but no old.txt, which
    // lets a test see that files missing from the package survive.
    package_ = new std::string(make_tar({file("bin/ormavel", kNewProgram, 0755), file("share/ormavel/fresh.txt", "fresh"),
                                         symlink("share/ormavel/readme", "fresh.txt")}));
    write_text(*dir_ / "package.tar", *package_);
  }
  static void TearDownTestSuite() {
    fs::remove_all(*dir_);
    delete dir_;
    delete package_;
  }

  // The folder carries the test's name, so tests do not meet in one tree. The old program exits
  // with 3, which tells it apart from the new one.
  void SetUp() override {
    root_ = *dir_ / ::testing::UnitTest::GetInstance()->current_test_info()->name();
    prefix_ = root_ / "prefix";
    write_text(prefix_ / "bin/ormavel", "#!/bin/sh\nexit 3\n", fs::perms(0755));
    write_text(prefix_ / "share/ormavel/old.txt", "old");
  }
  void TearDown() override {
    // Gives back the write permission that the unwritable case takes away, without which an
    // ordinary user could not remove the tree.
    run("chmod -R u+w,o+rx " + root_.string());
    fs::remove_all(root_);
  }

  static std::string key(const char* name) {
    // Without -w0 base64 would break its output into lines; the key is wanted as one piece.
    return run_text("base64 -w0 " + (*dir_ / name).string() + ".pub");
  }
  static std::string run_text(const std::string& command) {
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    for (char buffer[256]; std::fgets(buffer, sizeof buffer, pipe);) out += buffer;
    ::pclose(pipe);
    return out;
  }
  /// The signature file of the package made with that key, its trusted comment naming a version.
  static std::string sign(const char* key_name, const std::string& signed_version) {
    // The signature file has one fixed path, so each call replaces the one before; callers get its
    // content as text.
    const auto sig = *dir_ / "package.minisig";
    run("minisign -S -s " + (*dir_ / key_name).string() + ".sec -m " + (*dir_ / "package.tar").string() + " -x " +
        sig.string() + " -t 'version:" + signed_version + "' >/dev/null");
    return read_text(sig);
  }

  // The size is passed in, not taken from the package, so a case can announce a wrong one.
  std::string manifest(const std::string& version, std::int64_t size, const std::string& signature) {
    nlohmann::json m{{"version", version},
                     {"notes", "fixes"},
                     {"platforms", {{"linux-x86_64", {{"url", server_.url("/package.tar")}, {"size", size}, {"signature", signature}}}}}};
    return m.dump();
  }

  static inline fs::path* dir_ = nullptr;
  static inline std::string* package_ = nullptr;
  fs::path root_, prefix_;
  LocalHttpServer server_;
};

// The defaults describe a correctly signed 0.2.0; each case changes what it needs and states the
// expected outcome in offered and installs.
struct Case {
  std::string manifest_version = "0.2.0";
  std::string signed_version = "0.2.0";
  const char* key = "our";
  bool flip_byte = false;
  const char* relabel = nullptr;  ///< the trusted comment as edited after signing
  std::int64_t size_delta = 0;
  bool send_length = true;
  std::optional<std::size_t> cut_after;
  bool unwritable = false;
  // Separate from installs because the check never downloads the package: a changed byte is still
  // offered and fails only at the install.
  bool offered = true;
  bool installs = false;
};

TEST_F(Updater, InstallsOnlyAVerifiedNewerPackageOfTheAnnouncedSizeAndLeavesThePrefixAsItWasOtherwise) {
  const std::size_t half = package_->size() / 2;
  const std::vector<std::pair<const char*, std::function<void(Case&)>>> cases = {
      {"a good package", [](Case& c) { c.installs = true; }},
      {"a good package sent without a length", [](Case& c) { c.send_length = false, c.installs = true; }},
      {"a changed byte", [](Case& c) { c.flip_byte = true; }},
      {"another key", [](Case& c) { c.key = "other", c.offered = false; }},
      {"an edited trusted comment", [](Case& c) { c.manifest_version = "0.3.0", c.relabel = "version:0.3.0", c.offered = false; }},
      {"an older manifest", [](Case& c) { c.manifest_version = c.signed_version = "0.1.0", c.offered = false; }},
      {"a newer manifest signed as an older version", [](Case& c) { c.signed_version = "0.1.0", c.offered = false; }},
      {"a cut connection", [half](Case& c) { c.cut_after = half; }},
      {"fewer bytes than the size", [](Case& c) { c.size_delta = 10; }},
      {"more bytes than the size", [](Case& c) { c.size_delta = -10; }},
      {"an unwritable prefix", [](Case& c) { c.unwritable = true; }},
  };
  for (const auto& [name, change] : cases) {
    SCOPED_TRACE(name);
    Case c;
    change(c);
    // Rebuilds the installed tree for each case, since one case may have updated it or made it
    // read-only. The fixture's own SetUp has already run once, hence the order.
    TearDown();
    SetUp();
    std::string signature = sign(c.key, c.signed_version);
    if (c.relabel) {
      // The searched text is 18 characters long with its leading newline, so this is where the
      // comment's value begins; the value ends at the next newline.
      const auto at = signature.find("\ntrusted comment: ") + 18;
      signature.replace(at, signature.find('\n', at) - at, c.relabel);
    }
    std::string served = *package_;
    // Flips one bit in a copy, after signing, so the length stays right and only the data
    // signature can notice.
    if (c.flip_byte) served[served.size() / 3] ^= 1;
    server_.set("/package.tar", Reply{served, c.send_length, c.cut_after});
    server_.set("/latest.json",
                Reply{manifest(c.manifest_version, static_cast<std::int64_t>(package_->size()) + c.size_delta, signature), true, std::nullopt});
    const UpdateSource source{server_.url("/latest.json"), key("our"), "0.1.1"};
    if (c.unwritable) {
      // A folder the user may not write in: as root, the install below drops to nobody.
      fs::permissions(*dir_, fs::perms(0755));
      // The parent stays writable, so that the refusal comes from the prefix itself.
      fs::permissions(root_, fs::perms(0777));
      run("chmod -R a-w " + prefix_.string());
    }
    // Taken after the permissions are changed, because the modes are part of the snapshot.
    const auto before = snapshot(prefix_);

    auto checked = check_for_update(source);
    const auto* offer = std::get_if<std::optional<Manifest>>(&checked);
    // Both an error text and an empty offer count as not offered.
    EXPECT_EQ(offer && *offer, c.offered);
    if (c.offered) {
      ASSERT_EQ((*offer)->version, c.manifest_version);
    }

    // Installing the manifest as served, offered or not.
    auto parsed = parse_manifest(manifest(c.manifest_version, static_cast<std::int64_t>(package_->size()) + c.size_delta, signature));
    // Skipping the check's verdict shows that download_and_install refuses a bad manifest on its
    // own.
    const Manifest m = std::get<Manifest>(parsed);
    std::optional<std::uint64_t> announced;
    std::uint64_t received = 0;
    FetchHooks hooks;
    hooks.on_start = [&](std::uint64_t n) { announced = n; };
    hooks.on_chunk = [&](std::size_t n) { received += n; };
    bool installed = false;
    std::string why;
    if (c.unwritable) {
      // Rights given up by setuid cannot be regained, so a child does it and the test process can
      // still clean up. It exits with 1 when installed, 0 when refused and 2 when the rights could
      // not be dropped.
      const pid_t child = ::fork();
      if (child == 0) {
        // The group goes first, since setgid is no longer permitted once the user is changed.
        if (::getuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(2);
        // No hooks are passed, as counts made in the child would not reach the parent's variables.
        auto outcome = download_and_install(source, m, prefix_, {});
        if (auto* failure = std::get_if<std::string>(&outcome)) std::fprintf(stderr, "refused: %s\n", failure->c_str());
        ::_exit(std::holds_alternative<fs::path>(outcome) ? 1 : 0);
      }
      int status = 0;
      ::waitpid(child, &status, 0);
      ASSERT_TRUE(WIFEXITED(status));
      installed = WEXITSTATUS(status) == 1;
      ASSERT_NE(WEXITSTATUS(status), 2);
    } else {
      auto outcome = download_and_install(source, m, prefix_, hooks);
      installed = std::holds_alternative<fs::path>(outcome);
      if (!installed) why = std::get<std::string>(outcome);
    }
    EXPECT_EQ(installed, c.installs) << why;
    // Nothing of the staging folder is left beside the prefix.
    EXPECT_EQ(std::distance(fs::directory_iterator(root_), fs::directory_iterator()), 1);
    if (!c.installs) {
      EXPECT_EQ(snapshot(prefix_), before);
      continue;
    }
    EXPECT_EQ(read_text(prefix_ / "bin/ormavel"), kNewProgram);
    // The readme is a link to fresh.txt, so reading it also proves that the link was installed and
    // resolves.
    EXPECT_EQ(read_text(prefix_ / "share/ormavel/readme"), "fresh");
    EXPECT_EQ(read_text(prefix_ / "share/ormavel/old.txt"), "old");  // files the package lacks stay
    // Without a length header on_start is still called, with 0.
    EXPECT_EQ(announced, c.send_length ? package_->size() : 0u);
    EXPECT_EQ(received, package_->size());
  }
}

TEST_F(Updater, ARestartAfterAnInstallStartsTheInstalledProgramNotTheRunningOne) {
    // Calls the installer directly, as signatures and downloads play no part in this test.
    const auto program = install_package(bytes_of(*package_), prefix_);
  ASSERT_TRUE(std::holds_alternative<fs::path>(program)) << std::get<std::string>(program);
  const fs::path mark = root_ / "mark";
  // A successful exec replaces the process, so it happens in a child; exit code 9 is reached only
  // when it fails.
  const pid_t child = ::fork();
  if (child == 0) {
    ::setenv("ORMAVEL_TEST_MARK", mark.c_str(), 1);
    host::set_restart_program(std::get<fs::path>(program));
    // The first argument is the bare program name, not a path, so the path can come only from
    // set_restart_program; "--serve" must be passed on and appears in the mark.
    const char* argv[] = {"ormavel", "--serve", nullptr};
    host::exec_restart(const_cast<char* const*>(argv));
    ::_exit(9);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(read_text(mark), "new program --serve\n");
}

TEST_F(Updater, RefusesPackagesThatWouldWriteOutsideTheirTree) {
  // Each archive holds this valid program plus one bad entry, so a refusal is due to that entry
  // and not to a missing program.
  const TarEntry program = file("bin/ormavel", kNewProgram, 0755);
  const std::vector<std::pair<const char*, TarEntry>> cases = {
      {"an absolute path", file("/tmp/ormavel-escaped", "x")},
      {"a parent folder", file("bin/../../escaped", "x")},
      {"a link leaving the tree", symlink("share/out", "../../../etc")},
      {"an absolute link", symlink("share/out", "/etc/passwd")},
      {"a hard link", hardlink("share/hard", "bin/ormavel")},
  };
  for (const auto& [name, entry] : cases) {
    SCOPED_TRACE(name);
    const auto before = snapshot(prefix_);
    const auto tar = make_tar({program, entry});
    EXPECT_TRUE(std::holds_alternative<std::string>(install_package(bytes_of(tar), prefix_)));
    // The valid program comes first in the archive, so this also shows that nothing is installed
    // before the bad entry is found.
    EXPECT_EQ(snapshot(prefix_), before);
    EXPECT_FALSE(fs::exists("/tmp/ormavel-escaped"));
    EXPECT_FALSE(fs::exists(root_ / "escaped"));
  }
  // Harmless entries are not enough: a package without bin/ormavel is refused as well.
  const auto without_program = make_tar({file("share/x", "x")});
  EXPECT_TRUE(std::holds_alternative<std::string>(install_package(bytes_of(without_program), prefix_)));
}

}  // namespace
}  // namespace ormavel::update
