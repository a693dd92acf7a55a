/*
 * Unpacks a tar into a fresh staging folder, walks the result to find obstacles and list what must
 * move, and only then renames the listed items into the prefix. Each step returns a Failure, which
 * is empty on success, and install_package starts the next step only while it is empty.
 * check_placement fills the list of relative paths that move_into_place works through. The staging
 * folder is removed whether or not the steps succeed.
 */
#include "update/package_install.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

namespace ormavel::update {
namespace {

namespace fs = std::filesystem;
using Failure = std::optional<std::string>;

/// The entry's path relative to the tree, lexically; none when it is absolute or climbs out.
std::optional<fs::path> inside_tree(const char* name) {
  // "./bin//ormavel" becomes "bin/ormavel", and "./" becomes an empty path, which unpack skips. A
  // ".." is refused wherever it stands, even in "a/../b", which would end inside.
  if (!name || !*name) return std::nullopt;
  const fs::path path(name);
  if (path.is_absolute()) return std::nullopt;
  fs::path clean;
  for (const auto& part : path) {
    if (part == "..") return std::nullopt;
    if (part == "." || part.empty()) continue;
    clean /= part;
  }
  return clean;
}

/// Whether a link at rel pointing to target stays inside the tree.
bool link_stays_inside(const fs::path& rel, const char* target) {
  // An absolute target must be refused before the join below, because the path operator would drop
  // the parent folder and keep the target alone.
  if (!target || !*target || fs::path(target).is_absolute()) return false;
  // Counts the levels below the root, starting from the link's own folder. For bin/x, the target
  // "../lib/y" goes 1, 0, 1, 2 and passes; "../../etc" goes 1, 0, -1 and is refused at once, even
  // if later parts would lead back down.
  int depth = 0;
  for (const auto& part : rel.parent_path() / target) {
    if (part == "..") --depth;
    else if (part != "." && !part.empty()) ++depth;
    if (depth < 0) return false;
  }
  return true;
}

/// Makes the folders of rel inside root; none of them may be a link.
Failure make_parents(const fs::path& root, const fs::path& rel) {
  fs::path at = root;
  for (const auto& part : rel.parent_path()) {
    at /= part;
    std::error_code ec;
    // symlink_status does not follow links, so a link to a folder is not taken as a folder here;
    // it exists, and the entry is refused. Otherwise an earlier link entry could redirect the
    // files that follow it.
    const auto status = fs::symlink_status(at, ec);
    if (fs::is_directory(status)) continue;
    if (fs::exists(status) || !fs::create_directory(at, ec)) return "cannot make the folder " + rel.parent_path().string();
  }
  return std::nullopt;
}

Failure write_file(archive* tar, const fs::path& to, bool executable) {
  // O_EXCL demands a new name, so a second entry for the same path fails, and so does one whose
  // path an earlier link already holds.
  const int fd = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, executable ? 0755 : 0644);
  if (fd < 0) return "cannot write " + to.filename().string() + ": " + std::strerror(errno);
  const void* block = nullptr;
  std::size_t size = 0;
  la_int64_t offset = 0;
  Failure failure;
  for (;;) {
    const int rc = archive_read_data_block(tar, &block, &size, &offset);
    if (rc == ARCHIVE_EOF) break;
    // Blocks carry their own offset, so pwrite leaves the gaps of a sparse file as holes. A short
    // write counts as a failure, as does a libarchive warning.
    if (rc != ARCHIVE_OK || ::pwrite(fd, block, size, offset) != static_cast<ssize_t>(size)) {
      failure = "cannot unpack " + to.filename().string();
      break;
    }
  }
  ::close(fd);
  return failure;
}

/// Unpacks every entry into staging, refusing anything that would land outside it.
Failure unpack(std::span<const std::uint8_t> bytes, const fs::path& staging) {
  std::unique_ptr<archive, decltype(&archive_read_free)> tar(archive_read_new(), archive_read_free);
  // Only tar formats are enabled and no decompression filter, so a compressed package is refused.
  archive_read_support_format_tar(tar.get());
  archive_read_support_format_gnutar(tar.get());
  if (archive_read_open_memory(tar.get(), bytes.data(), bytes.size()) != ARCHIVE_OK) return "the package is not a tar";
  archive_entry* entry = nullptr;
  for (;;) {
    const int rc = archive_read_next_header(tar.get(), &entry);
    if (rc == ARCHIVE_EOF) return std::nullopt;
    if (rc != ARCHIVE_OK) return "the package is not a readable tar";
    const char* name = archive_entry_pathname(entry);
    const auto rel = inside_tree(name);
    if (!rel) return std::string("the package names a path outside its tree: ") + (name ? name : "");
    if (rel->empty()) continue;  // the tree's own root
    // In a tar a hard link can be reported with the type of a regular file, so the switch below
    // would not catch it.
    if (archive_entry_hardlink(entry)) return "the package holds a hard link: " + rel->string();
    if (auto failure = make_parents(staging, *rel)) return failure;
    const fs::path to = staging / *rel;
    switch (archive_entry_filetype(entry)) {
      case AE_IFDIR:
        // The folder may already be there, made by make_parents for an earlier entry or named
        // twice. A link of that name does not count as a folder and ends in the error.
        if (std::error_code ec; !fs::is_directory(fs::symlink_status(to, ec)) && !fs::create_directory(to, ec))
          return "cannot make the folder " + rel->string();
        break;
      case AE_IFREG:
        // One execute bit of the three is enough: 0755 & 0111 is nonzero and gives mode 0755, 0644
        // & 0111 is 0 and gives 0644. No other permission bits are carried over.
        if (auto failure = write_file(tar.get(), to, archive_entry_perm(entry) & 0111)) return failure;
        break;
      case AE_IFLNK: {
        const char* target = archive_entry_symlink(entry);
        if (!link_stays_inside(*rel, target)) return "the package holds a link leaving its tree: " + rel->string();
        if (::symlink(target, to.c_str()) != 0) return "cannot make the link " + rel->string();
        break;
      }
      default:
        return "the package holds a special file: " + rel->string();
    }
  }
}

// Asks with the effective user id; creating or renaming entries in a folder needs both write and
// search permission.
bool may_write_in(const fs::path& folder) { return ::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0; }

/// The nearest folder of path that exists.
fs::path nearest_existing(fs::path path) {
  std::error_code ec;
  // For /opt/app/share/x with only /opt/app present, the result is /opt/app. A dangling link
  // counts as existing, and the loop stops at the root, which is its own parent.
  while (!fs::exists(fs::symlink_status(path, ec)) && path.has_parent_path() && path != path.parent_path())
    path = path.parent_path();
  return path;
}

/// Everything of the staged tree that would go into the prefix, checked before the first rename.
Failure check_placement(const fs::path& staging, const fs::path& prefix, std::vector<fs::path>& files) {
  std::error_code ec;
  if (!fs::is_directory(prefix, ec)) return "the install folder does not exist: " + prefix.string();
  if (!fs::is_regular_file(fs::symlink_status(staging / kProgramInTree, ec))) return "the package has no bin/ormavel";
  // The iterator does not descend into links to folders, so such a link is listed as one item.
  for (auto it = fs::recursive_directory_iterator(staging, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    const fs::path rel = it->path().lexically_relative(staging);
    const fs::path dest = prefix / rel;
    const auto dest_status = fs::symlink_status(dest, ec);
    if (it->is_directory() && !it->is_symlink()) {
      // The status is that of the name itself, so a link to a folder in the prefix is also in the
      // way.
      if (fs::exists(dest_status) && !fs::is_directory(dest_status)) return "a file is in the way of " + rel.string();
      // Folders are not listed: move_into_place makes them as parents of files, so an empty folder
      // in the package is not created in the prefix.
      continue;
    }
    // rename cannot replace a folder with a file or link, so this is found before anything moves.
    if (fs::is_directory(dest_status)) return "a folder is in the way of " + rel.string();
    // The parent may not exist yet; permission then matters in the closest folder above it, where
    // the first new folder would be made.
    const fs::path folder = nearest_existing(dest.parent_path());
    if (!fs::is_directory(folder, ec) || !may_write_in(folder)) return "cannot write in " + folder.string();
    files.push_back(rel);
  }
  if (ec) return "cannot read the staged package: " + ec.message();
  return std::nullopt;
}

Failure move_into_place(const fs::path& staging, const fs::path& prefix, const std::vector<fs::path>& files) {
  for (const auto& rel : files) {
    std::error_code ec;
    fs::create_directories(prefix / rel.parent_path(), ec);
    if (ec) return "cannot make the folder " + rel.parent_path().string() + ": " + ec.message();
    // rename replaces an existing file in one step and moves a link itself, not its target. A
    // program still running from the old file keeps that file until it exits.
    if (::rename((staging / rel).c_str(), (prefix / rel).c_str()) != 0)
      return "cannot put " + rel.string() + " in place: " + std::strerror(errno);
  }
  return std::nullopt;
}

}  // namespace

std::variant<fs::path, std::string> install_package(std::span<const std::uint8_t> tar, const fs::path& prefix) {
  const fs::path clean_prefix = prefix.lexically_normal();
  // "/opt/app/" has an empty file name, and its parent_path is "/opt/app". Without this step, the
  // staging folder would be made inside the prefix instead of beside it.
  const fs::path base = clean_prefix.has_filename() ? clean_prefix : clean_prefix.parent_path();
  // Beside the prefix, so every rename stays on one file system.
  std::string pattern = (base.parent_path() / ("." + base.filename().string() + "-update-XXXXXX")).string();
  if (!::mkdtemp(pattern.data())) return "cannot make a staging folder beside " + base.string() + ": " + std::strerror(errno);
  // mkdtemp has replaced the X's in pattern with a unique suffix, so the path is read only after
  // that call.
  const fs::path staging = pattern;
  std::vector<fs::path> files;
  Failure failure = unpack(tar, staging);
  if (!failure) failure = check_placement(staging, base, files);
  if (!failure) failure = move_into_place(staging, base, files);
  std::error_code ignored;
  // A failed cleanup does not change the result of the installation.
  fs::remove_all(staging, ignored);
  if (failure) return *failure;
  return base / kProgramInTree;
}

}  // namespace ormavel::update
