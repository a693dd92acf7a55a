#pragma once
// One picture of a stock-photo service, fetched from its image host and handed back as a data URL.
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "stock/stock_config.h"

namespace ormavel::stock {

inline constexpr const char* kNotAllowed = "許可されていない画像URLです";

/// An https address on one of the hosts exactly (letter case included), without a user part or a port.
[[nodiscard]] bool is_allowed_image_url(std::string_view address, const std::vector<std::string>& hosts);

struct DataUrl {
  std::string text;
};
struct FetchFailure {
  std::string message;
};

/// Refuses other addresses, redirects (a 3xx fails with its status), bodies that are not image/*,
/// and bodies over the cap.
[[nodiscard]] std::variant<DataUrl, FetchFailure> fetch_image(const std::string& address, const StockConfig& config);

}  // namespace ormavel::stock
