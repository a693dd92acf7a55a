/*
 * Keeps a pairing identity split in two: room, enabled flag and port in a small JSON file, token
 * and host key in a credential store under accounts built from that file's path. load reads the
 * file first, takes each secret from it or else from the store, and moves secrets it found in the
 * file into the store. save flushes a temporary file, writes the secrets, and renames last, so an
 * earlier failure leaves the old file in place. set_enabled and set_port load first, and rewrite
 * only the file when an identity exists.
 */
#include "remote/identity.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "ai/strict_json.h"
#include "codec/utf8.h"
#include "host/app_paths.h"
#include "logs/private_files.h"
#include "remote-core/random_ids.h"

namespace ormavel::remote::identity {
namespace {

namespace fs = std::filesystem;
using platform::CredentialRead;
using platform::CredentialStore;

constexpr const char* kFileName = "remote.json";
// Secrets are read and written under this service name; changing it would make those already
// stored unfindable, and load would answer NoIdentity.
constexpr const char* kService = "com.ormavel.mac.remote";

// Gives for example "token:/cfg/remote.json". The path keeps two configuration folders apart in
// one store, but moving the folder leaves its secrets behind under the old account.
std::string account(std::string_view secret, const fs::path& file) { return std::string(secret) + ":" + file.string(); }

/// What the file holds; token and host key only in files of earlier installations.
struct FileContent {
  std::string room;
  bool enabled = false;
  std::uint16_t port = 0;
  std::string token;
  std::string host_key;
};

/// A port that is not a number from 1 to 65535 is no port: the file stays usable.
std::uint16_t port_of(const nlohmann::json& json) {
  const auto it = json.find("port");
  if (it == json.end() || !it->is_number_unsigned()) return 0;
  // Taken as 64 bits so the whole number meets the range check: 70000 gives 0 here, where a cut to
  // 16 bits first would have given 4464.
  const auto value = it->get<std::uint64_t>();
  return value <= 65535 ? static_cast<std::uint16_t>(value) : 0;
}

// Rejects the whole file when it is missing, not strict JSON, has no text room, or holds a wrongly
// typed flag or secret. Only a bad port is forgiven.
std::optional<FileContent> read_file(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::stringstream text;
  text << in.rdbuf();
  if (in.bad()) return std::nullopt;
  auto parsed = ai::parse_strict_json(text.str());
  if (!parsed.ok() || !parsed.value().is_object()) return std::nullopt;
  const auto& json = parsed.value();
  FileContent content;
  const auto room = json.find("room");
  if (room == json.end() || !room->is_string()) return std::nullopt;
  content.room = room->get<std::string>();
  // A missing flag means off; one that is present but not a boolean rejects the file.
  if (const auto enabled = json.find("enabled"); enabled != json.end()) {
    if (!enabled->is_boolean()) return std::nullopt;
    content.enabled = enabled->get<bool>();
  }
  content.port = port_of(json);
  // A missing secret and an empty one both end as an empty string, which secret_of takes as the
  // sign to ask the store.
  for (auto [key, out] : {std::pair{"token", &content.token}, std::pair{"host_key", &content.host_key}}) {
    if (const auto it = json.find(key); it != json.end()) {
      if (!it->is_string()) return std::nullopt;
      *out = it->get<std::string>();
    }
  }
  return content;
}

std::string file_text(const std::string& room, bool enabled, std::uint16_t port) {
  // The ordered type keeps insertion order, so the same values give the same text; the tests
  // compare it exactly.
  nlohmann::ordered_json json;
  json["room"] = room;
  json["enabled"] = enabled;
  // 0 means no port, so the key is left out and port_of reads its absence back as 0.
  if (port != 0) json["port"] = port;
  return json.dump(2);
}

std::string errno_text(int error) { return std::strerror(error); }

/// The folder exists (made 0700 when missing) and is open; the cause otherwise.
std::variant<logs::OwnedFd, std::string> open_folder(const fs::path& folder) {
  std::error_code error;
  // The mode is set only inside this branch: a folder that already exists keeps its own, and
  // missing parents made along the way keep the default.
  if (!fs::exists(folder, error)) {
    fs::create_directories(folder, error);
    if (error) return "ディレクトリ作成失敗: " + error.message();
    ::chmod(folder.c_str(), 0700);
  }
  auto opened = logs::open_dir(folder);
  if (!opened.ok()) return "ディレクトリ作成失敗: " + opened.error();
  return std::move(opened.value());
}

/// Writes the file's content to a temporary file beside it, flushed, ready to be renamed.
std::variant<logs::TempFile, std::string> write_temp(int dir_fd, const std::string& text) {
  // Created in the target's own folder, so the later rename stays within one file system and
  // replaces the file in one step.
  auto temp = logs::TempFile::create(dir_fd, ".remote-", ".tmp", 0600);
  if (!temp.ok()) return "保存失敗: " + temp.error();
  std::string_view rest = text;
  while (!rest.empty()) {
    // write may take only part of the text, so the loop drops what was taken and goes on with the
    // rest; an interrupted call is simply repeated.
    const ssize_t n = ::write(temp.value().fd(), rest.data(), rest.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return "保存失敗: " + errno_text(errno);
    rest.remove_prefix(static_cast<std::size_t>(n));
  }
  // Flushed before the caller renames, so that after a crash the final name does not stand for
  // content that never reached the disk.
  if (::fsync(temp.value().fd()) != 0) return "保存失敗: " + errno_text(errno);
  return std::move(temp.value());
}

/// Rewrites the file alone (the secrets stay where they are); the cause on failure.
std::optional<std::string> write_file(const fs::path& file, const std::string& room, bool enabled, std::uint16_t port) {
  // The text is rebuilt from these three values, so other keys of the old file are dropped. load
  // relies on this to get rid of secrets held there.
  return write_private_file(file, file_text(room, enabled, port));
}

/// The secret from the file when it holds one, else from the store.
std::variant<std::string, StoreUnreadable> secret_of(CredentialStore& store, const std::string& in_file,
                                                      std::string_view name, const fs::path& file) {
  // A secret in the file wins and the store is not even read, so a differing stored one is
  // overwritten when load moves it.
  if (!in_file.empty()) return in_file;
  const CredentialRead read = store.read(kService, account(name, file));
  if (read.state == CredentialRead::State::unavailable) return StoreUnreadable{read.cause};
  // A secret the store does not have becomes an empty string, which load turns into NoIdentity; a
  // store that cannot be read was already told apart above.
  return read.state == CredentialRead::State::value ? read.value : std::string();
}

}  // namespace

Identity Identity::fresh() {
  using namespace ormavel_remote_core::crypto;
  // The values follow the member order token, room, host_key, enabled; port keeps its default 0.
  return Identity{new_token(), new_room_id(), new_token(), false};
}

std::variant<fs::path, std::string> path() {
  // An unset, blank or non-UTF-8 value falls through to the default folder. Trimming serves only
  // the blank test; the path itself is used untrimmed.
  if (const char* dir = std::getenv("ORMAVEL_REMOTE_CONFIG_DIR");
      dir && codec::is_valid_utf8(dir) && !codec::trim_white_space(dir).empty()) {
    return fs::path(dir) / kFileName;
  }
  try {
    return host::app_config_dir() / kFileName;
  } catch (const std::exception& e) {
    return "設定ディレクトリ取得失敗: " + std::string(e.what());
  }
}

Loaded load(CredentialStore& store) {
  const auto where = path();
  // A path that cannot be found counts as no identity; its cause comes out only when save asks for
  // the path again.
  if (!std::holds_alternative<fs::path>(where)) return NoIdentity{};
  const fs::path& file = std::get<fs::path>(where);
  const auto content = read_file(file);
  if (!content) return NoIdentity{};
  auto token = secret_of(store, content->token, "token", file);
  // Returning before the move below means an unreadable store leaves the file as it was.
  if (auto* unreadable = std::get_if<StoreUnreadable>(&token)) return *unreadable;
  auto host_key = secret_of(store, content->host_key, "host_key", file);
  if (auto* unreadable = std::get_if<StoreUnreadable>(&host_key)) return *unreadable;
  Identity identity{std::get<std::string>(token), content->room, std::get<std::string>(host_key), content->enabled,
                    content->port};

  if (!content->token.empty() || !content->host_key.empty()) {
    // Moved out of the file only once the store holds both, so a refusal loses nothing.
    bool moved = true;
    for (auto [name, secret] : {std::pair{"token", &content->token}, std::pair{"host_key", &content->host_key}}) {
      // write returns a cause when it refuses. The other secret is still tried, but one refusal is
      // enough to keep both in the file, and the next load tries again.
      if (!secret->empty() && store.write(kService, account(name, file), *secret)) moved = false;
    }
    if (moved) std::ignore = write_file(file, content->room, content->enabled, content->port);
  }
  // Checked after the move, so a file with an empty token and host key "k" has "k" moved into the
  // store and still gives NoIdentity.
  if (identity.token.empty() || identity.room.empty() || identity.host_key.empty()) return NoIdentity{};
  return identity;
}

std::variant<Identity, std::string> load_or_create(CredentialStore& store) {
  Loaded loaded = load(store);
  if (auto* found = std::get_if<Identity>(&loaded)) return std::move(*found);
  if (auto* unreadable = std::get_if<StoreUnreadable>(&loaded)) {
    return "資格情報ストアを読めません: " + unreadable->cause;
  }
  Identity identity = Identity::fresh();
  // A failed save is not reported: the caller can use this identity, but a later call may have to
  // make another.
  std::ignore = save(store, identity);
  return identity;
}

std::optional<std::string> save(CredentialStore& store, const Identity& identity) {
  const auto where = path();
  if (auto* failed = std::get_if<std::string>(&where)) return *failed;
  const fs::path& file = std::get<fs::path>(where);
  auto folder = open_folder(file.parent_path());
  if (auto* failed = std::get_if<std::string>(&folder)) return *failed;
  const int dir_fd = std::get<logs::OwnedFd>(folder).get();
  // Written in full before the store is touched, so a full disk ends here with the old secrets
  // still stored.
  auto temp = write_temp(dir_fd, file_text(identity.room, identity.enabled, identity.port));
  if (auto* failed = std::get_if<std::string>(&temp)) return *failed;

  // What the store held, to be put back if the file cannot take its place.
  struct Entry {
    std::string account;
    // Points into the caller's identity, which outlives this call.
    const std::string* secret;
    CredentialRead before;
  };
  Entry entries[] = {{account("token", file), &identity.token, {}}, {account("host_key", file), &identity.host_key, {}}};
  // Undoes the first `written` entries: an earlier value is written back, and an entry that did
  // not exist is removed. Failures in here are ignored, since the caller already returns the first
  // cause.
  const auto roll_back = [&](std::size_t written) {
    for (std::size_t i = 0; i < written; ++i) {
      const Entry& e = entries[i];
      if (e.before.state == CredentialRead::State::value) std::ignore = store.write(kService, e.account, e.before.value);
      else std::ignore = store.remove(kService, e.account);
    }
  };
  for (std::size_t i = 0; i < std::size(entries); ++i) {
    // Must be read before the write below, or the earlier secret could not be put back.
    entries[i].before = store.read(kService, entries[i].account);
    if (entries[i].before.state == CredentialRead::State::unavailable) {
      roll_back(i);
      return "保存失敗: " + entries[i].before.cause;
    }
    if (auto refused = store.write(kService, entries[i].account, *entries[i].secret)) {
      // Entry i itself was refused, so only those before it are undone: a refusal of the host key
      // (i = 1) restores the token alone.
      roll_back(i);
      return "保存失敗: " + *refused;
    }
  }
  // The last step. Both secrets are already new by now, so a failure has to undo both entries.
  if (const int error = std::get<logs::TempFile>(temp).rename_to(file.filename().string(), 0)) {
    roll_back(std::size(entries));
    return "保存失敗: " + errno_text(error);
  }
  return std::nullopt;
}

void set_enabled(CredentialStore& store, bool enabled) {
  Loaded loaded = load(store);
  if (std::holds_alternative<StoreUnreadable>(loaded)) return;
  if (auto* found = std::get_if<Identity>(&loaded)) {
    // An unchanged flag leaves the file untouched.
    if (found->enabled == enabled) return;
    const auto where = path();
    // Room and port are passed along because the file is rewritten whole; leaving out the port
    // would lose it.
    if (const auto* file = std::get_if<fs::path>(&where)) std::ignore = write_file(*file, found->room, enabled, found->port);
    return;
  }
  // With no identity a fresh one is saved even for false, secrets included.
  Identity identity = Identity::fresh();
  identity.enabled = enabled;
  std::ignore = save(store, identity);
}

void set_port(CredentialStore& store, std::uint16_t port) {
  Loaded loaded = load(store);
  auto* found = std::get_if<Identity>(&loaded);
  // Unlike set_enabled, this creates nothing: without a readable identity the port is dropped.
  if (!found || found->port == port) return;
  const auto where = path();
  if (const auto* file = std::get_if<fs::path>(&where)) std::ignore = write_file(*file, found->room, found->enabled, port);
}

std::optional<std::string> write_private_file(const fs::path& file, const std::string& text) {
  // The same steps as save without the store part. A failure before the rename leaves the earlier
  // file in place.
  auto folder = open_folder(file.parent_path());
  if (auto* failed = std::get_if<std::string>(&folder)) return *failed;
  const int dir_fd = std::get<logs::OwnedFd>(folder).get();
  auto temp = write_temp(dir_fd, text);
  if (auto* failed = std::get_if<std::string>(&temp)) return *failed;
  if (const int error = std::get<logs::TempFile>(temp).rename_to(file.filename().string(), 0)) {
    return "保存失敗: " + errno_text(error);
  }
  return std::nullopt;
}

}  // namespace ormavel::remote::identity
