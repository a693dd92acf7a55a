#pragma once
// The user's keys for the stock-photo services: the keys file of the configuration folder (moved
// into the credential store on first read), then the credential store, then the environment.
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "platform/credential_store.h"

namespace ormavel::stock {

using StockKeys = std::map<std::string, std::string>;

inline constexpr const char* kKeysFile = "stock_api_keys.json";
/// The credential store's service name; each entry's account is the stock service's name.
inline constexpr const char* kCredentialService = "ormavel-stock-photos";

struct KeySources {
  /// Empty: no configuration folder.
  std::filesystem::path config_dir;
  platform::CredentialStore* store = nullptr;
  std::function<std::optional<std::string>(const std::string& name)> env;
  /// Told why the keys stayed in the file (a store that refuses, a file that cannot be rewritten).
  std::function<void(const std::string& cause)> kept_in_file;
};

[[nodiscard]] StockKeys read_keys(const KeySources& sources);

}  // namespace ormavel::stock
