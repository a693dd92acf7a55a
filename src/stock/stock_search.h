#pragma once
// A search of all services with a key at once, their lists merged by turns.
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "stock/stock_config.h"
#include "stock/stock_keys.h"
#include "stock/stock_providers.h"

namespace ormavel::stock {

inline constexpr const char* kNoKeys =
    "フリー素材のAPIキーが未設定です（設定ディレクトリの stock_api_keys.json に登録してください）";

struct SearchFailure {
  std::string message;
};

/// A blank query gives no images without reading a key; no key for any service fails.
[[nodiscard]] std::variant<std::vector<StockImage>, SearchFailure> search_all(const std::string& query,
                                                                              std::uint32_t min_width,
                                                                              const StockConfig& config,
                                                                              const KeySources& key_sources);

}  // namespace ormavel::stock
