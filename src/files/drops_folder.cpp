/*
 * Finds or creates the drops folder and returns it already open. The path is walked one level at a
 * time, each level opened relative to its parent's descriptor and checked after opening. The
 * runtime folder is tried first and the temporary folder is the fallback.
 */
#include "files/drops_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "logs/file_io.h"
#include "logs/private_files.h"

namespace ormavel::files {
namespace {

using Opened = logs::Outcome<OpenFolder>;

/// Why the open folder is not one only the user can reach, or none.
logs::Failure not_private(int fd, const std::filesystem::path& path) {
  struct stat st {};
  // Looks at the open descriptor, not the path, so the answer is about the very folder that will
  // be used.
  if (::fstat(fd, &st) != 0) return logs::errno_text(errno);
  if (st.st_uid != ::getuid()) return path.string() + " の持ち主が別のユーザーです";
  // One bit is enough to refuse: 0700 passes, 0710 does not.
  if ((st.st_mode & (S_IRWXG | S_IRWXO)) != 0) return path.string() + " は他のユーザーにも開かれています";
  return std::nullopt;
}

/// name inside parent, made 0700 when missing; never through a link, never another's folder.
Opened open_owned(const OpenFolder& parent, const std::string& name) {
  const auto path = parent.path / name;
  // An existing entry is no error here; the open and the ownership check below decide whether it
  // can be used.
  if (::mkdirat(parent.fd.get(), name.c_str(), S_IRWXU) != 0 && errno != EEXIST)
    return Opened::fail(path.string() + ": " + logs::errno_text(errno));
  auto fd = logs::open_dir_at(parent.fd.get(), name);
  if (!fd.ok()) return Opened::fail(path.string() + ": " + fd.error());
  if (auto failed = not_private(fd.value().get(), path)) return Opened::fail(*failed);
  return OpenFolder{path, std::move(fd.value())};
}

// No owner check here, because a system folder such as /tmp normally belongs to root; runtime_dir
// adds its own.
Opened open_system_dir(const std::filesystem::path& path) {
  auto fd = logs::open_dir(path);
  if (!fd.ok()) return Opened::fail(path.string() + ": " + fd.error());
  return OpenFolder{path, std::move(fd.value())};
}

/// The runtime folder, when it is set and the user's own.
logs::Outcome<OpenFolder> runtime_dir() {
  const char* value = std::getenv("XDG_RUNTIME_DIR");
  // An unset, empty or relative value fails, which sends open_drops_folder to the temporary
  // folder.
  if (!value || *value != '/') return Opened::fail("XDG_RUNTIME_DIR");
  auto dir = open_system_dir(value);
  if (!dir.ok()) return dir;
  if (auto failed = not_private(dir.value().fd.get(), dir.value().path)) return Opened::fail(*failed);
  return dir;
}

std::filesystem::path temp_dir() {
  const char* value = std::getenv("TMPDIR");
  return value && *value == '/' ? value : "/tmp";
}

}  // namespace

logs::Outcome<OpenFolder> open_drops_folder() {
  if (auto runtime = runtime_dir(); runtime.ok()) {
    auto own = open_owned(runtime.value(), "ormavel");
    // Once the runtime folder is accepted, a failure inside it is returned and does not lead to
    // the temporary folder.
    if (!own.ok()) return own;
    return open_owned(own.value(), "drops");
  }
  auto temp = open_system_dir(temp_dir());
  if (!temp.ok()) return temp;
  // The user id keeps users apart in a shared folder: id 1000 gets ormavel-drops-1000.
  return open_owned(temp.value(), "ormavel-drops-" + std::to_string(::getuid()));
}

}  // namespace ormavel::files
