/*
 * Trims the query, fills one optional key per service, runs a task for each service and merges the
 * lists after waiting for them all. The same index in the key, task and list arrays means the same
 * service. A service without a key still gets a task, with an empty optional.
 */
#include "stock/stock_search.h"

#include <future>

namespace ormavel::stock {

std::variant<std::vector<StockImage>, SearchFailure> search_all(const std::string& query, std::uint32_t min_width,
                                                                const StockConfig& config,
                                                                const KeySources& key_sources) {
  const auto first = query.find_first_not_of(" \t\r\n\f\v");
  if (first == std::string::npos) return std::vector<StockImage>{};
  const std::string keyword = query.substr(first, query.find_last_not_of(" \t\r\n\f\v") - first + 1);

  const StockKeys keys = read_keys(key_sources);
  std::array<std::optional<std::string>, 3> service_keys;
  bool any = false;
  for (std::size_t i = 0; i < kServices.size(); ++i) {
    if (auto found = keys.find(service_name(kServices[i])); found != keys.end()) {
      service_keys[i] = found->second;
      any = true;
    }
  }
  if (!any) return SearchFailure{kNoKeys};

  std::array<std::future<std::vector<StockImage>>, 3> tasks;
  // The tasks hold references to config, keyword and service_keys. Futures from std::async wait in
  // their destructors, and tasks is destroyed before those locals, so even an early exit leaves no
  // task with a dangling reference.
  for (std::size_t i = 0; i < kServices.size(); ++i)
    tasks[i] = std::async(std::launch::async, search_service, kServices[i], std::cref(config), std::cref(keyword),
                          std::cref(service_keys[i]), min_width);
  std::array<std::vector<StockImage>, 3> lists;
  for (std::size_t i = 0; i < tasks.size(); ++i) {
    try {
      lists[i] = tasks[i].get();
    } catch (...) {
      // a task that ended abnormally counts as empty
    }
  }
  return merge_by_turns(lists, min_width);
}

}  // namespace ormavel::stock
