/*
 * Offers photo search and picture download to the page as two asynchronous commands. Each call
 * takes a fresh configuration, passes it to the search or fetch function, and turns the variant
 * that comes back into either a failure message or JSON. Searches also receive the places where
 * service keys may be found, all of them sharing one credential store that is opened once per
 * process.
 */
#include "stock/stock_commands.h"

#include <cstdlib>
#include <iostream>
#include <memory>
#include <mutex>

#include "host/app_paths.h"
#include "platform/credential_store.h"
#include "stock/stock_fetch.h"
#include "stock/stock_search.h"

namespace ormavel::stock {
namespace {

using core::CallContext;
using core::CommandResult;

/// Opened on first use, on a worker: the Secret Service is never asked on the main loop.
platform::CredentialStore& credential_store() {
  static const std::shared_ptr<platform::CredentialStore> store = platform::make_secret_service_store();
  return *store;
}

// Prints once per process, however many searches run into the problem, so only the first cause is
// shown.
void say_kept_in_file(const std::string& cause) {
  static std::once_flag said;
  std::call_once(said, [&] {
    std::cerr << "[ormavel] the stock photo keys stay in " << kKeysFile << ": the credential store did not take them ("
              << cause << ")\n";
  });
}

KeySources key_sources() {
  KeySources sources;
  sources.config_dir = host::app_config_dir();
  sources.store = &credential_store();
  // An unset variable gives no value, while one set to nothing gives an empty string; the text is
  // copied out of the environment at once.
  sources.env = [](const std::string& name) -> std::optional<std::string> {
    const char* value = std::getenv(name.c_str());
    return value ? std::optional<std::string>(value) : std::nullopt;
  };
  sources.kept_in_file = say_kept_in_file;
  return sources;
}

}  // namespace

void register_stock_commands(core::Dispatcher& dispatcher) {
  dispatcher.add_async<std::string, std::optional<std::uint32_t>>(
      "stock_search", {"query", "minWidth"},
      [](CallContext&, std::string query, std::optional<std::uint32_t> min_width) -> CommandResult {
        // A page that sends no minWidth gets 0, which is passed on as the minimum.
        auto found = search_all(query, min_width.value_or(0), shipped_stock_config(), key_sources());
        if (const auto* failure = std::get_if<SearchFailure>(&found)) return CommandResult::fail(failure->message);
        core::Json list = core::Json::array();
        for (const auto& image : std::get<std::vector<StockImage>>(found)) list.push_back(to_json(image));
        return list;
      });

  dispatcher.add_async<std::string>("stock_fetch_image", {"url"}, [](CallContext&, std::string url) -> CommandResult {
    auto fetched = fetch_image(url, shipped_stock_config());
    if (const auto* failure = std::get_if<FetchFailure>(&fetched)) return CommandResult::fail(failure->message);
    // The text holds a whole picture, so it is moved into the answer and not copied.
    return core::Json(std::move(std::get<DataUrl>(fetched).text));
  });
}

}  // namespace ormavel::stock
