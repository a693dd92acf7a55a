/*
 * Collects the service keys from three sources, where each later source fills only names that are
 * still absent. read_keys copies the file's keys into its result before it moves them into the
 * store, so a failed move does not cost the caller a key. read_keys_file rejects a file as a
 * whole, and move_into_store relies on that when it reads each value as a text.
 */
#include "stock/stock_keys.h"

#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "logs/file_io.h"
#include "logs/private_files.h"
#include "stock/stock_providers.h"

namespace ormavel::stock {
namespace {

using Json = nlohmann::ordered_json;

/// The file's object when every value is a text; anything else gives no keys at all.
std::optional<Json> read_keys_file(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  // With exceptions turned off, malformed text comes back as a discarded value, which the next
  // check turns into "no keys".
  Json parsed = Json::parse(text.str(), nullptr, false);
  if (parsed.is_discarded() || !parsed.is_object()) return std::nullopt;
  for (const auto& [name, value] : parsed.items())
    if (!value.is_string()) return std::nullopt;
  return parsed;
}

/// Replaces the file through a temporary file and a rename; the new file is the user's alone.
logs::Failure rewrite_keys_file(const std::filesystem::path& dir, const Json& remaining) {
  auto folder = logs::open_dir(dir);
  if (!folder.ok()) return folder.error();
  auto temp = logs::TempFile::create(folder.value().get(), ".stock_api_keys.", ".tmp", 0600);
  if (!temp.ok()) return temp.error();
  if (auto failed = logs::write_all(temp.value().fd(), remaining.dump(2) + "\n")) return failed;
  // Writing and flushing come before the rename, so the real name is not given to a half-written
  // file.
  if (auto failed = logs::flush_to_disk(temp.value().fd())) return failed;
  if (const int error = temp.value().rename_to(kKeysFile, 0); error != 0) return logs::errno_text(error);
  return std::nullopt;
}

/// Moves the file's non-empty service keys into the store, then out of the file. Either all go
/// or the file stays as it was.
void move_into_store(const KeySources& sources, const Json& file_keys) {
  // Erasing happens in a copy, and a refusal halfway returns before the file is touched. Keys
  // written before the refusal are then in both places.
  Json remaining = file_keys;
  bool moved = false;
  for (const Service service : kServices) {
    const char* name = service_name(service);
    const auto found = file_keys.find(name);
    if (found == file_keys.end() || found->get<std::string>().empty()) continue;
    if (auto refused = sources.store->write(kCredentialService, name, found->get<std::string>())) {
      if (sources.kept_in_file) sources.kept_in_file(*refused);
      return;
    }
    remaining.erase(name);
    moved = true;
  }
  // Without this, a file holding nothing to move would be rewritten on each read.
  if (!moved) return;
  if (auto failed = rewrite_keys_file(sources.config_dir, remaining); failed && sources.kept_in_file)
    sources.kept_in_file(*failed);
}

}  // namespace

StockKeys read_keys(const KeySources& sources) {
  StockKeys keys;
  if (!sources.config_dir.empty()) {
    if (auto file_keys = read_keys_file(sources.config_dir / kKeysFile)) {
      for (const auto& [name, value] : file_keys->items()) keys[name] = value.get<std::string>();
      if (sources.store) move_into_store(sources, *file_keys);
    }
  }
  for (const Service service : kServices) {
    const char* name = service_name(service);
    // Presence decides, not content: an empty text from the file keeps both the store and the
    // environment from supplying that name.
    if (keys.contains(name) || !sources.store) continue;
    const auto stored = sources.store->read(kCredentialService, name);
    if (stored.state == platform::CredentialRead::State::value && !stored.value.empty()) keys[name] = stored.value;
  }
  static const std::map<std::string, std::string> kEnvironment{
      {"unsplash", "UNSPLASH_ACCESS_KEY"}, {"pixabay", "PIXABAY_API_KEY"}, {"pexels", "PEXELS_API_KEY"}};
  for (const auto& [name, variable] : kEnvironment) {
    if (keys.contains(name) || !sources.env) continue;
    const auto value = sources.env(variable);
    if (!value) continue;
    const auto first = value->find_first_not_of(" \t\r\n\f\v");
    if (first == std::string::npos) continue;
    const auto last = value->find_last_not_of(" \t\r\n\f\v");
    // For "  u-key \n" first is 2 and last is 6, so five characters from index 2 are kept:
    // "u-key".
    keys[name] = value->substr(first, last - first + 1);
  }
  return keys;
}

}  // namespace ormavel::stock
