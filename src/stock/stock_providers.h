#pragma once
// The three stock-photo services' search APIs: each request, each answer's mapping, and the merge
// of their lists by turns.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "stock/stock_config.h"

namespace ormavel::stock {

struct StockImage {
  std::string id;
  std::string thumb;
  std::string full;
  std::string credit;
  std::string credit_url;
  std::string source;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

/// The page's form of an image (member names as the page reads them).
[[nodiscard]] nlohmann::json to_json(const StockImage& image);

enum class Service { unsplash, pixabay, pexels };
inline constexpr std::array<Service, 3> kServices{Service::unsplash, Service::pixabay, Service::pexels};

/// "unsplash", "pixabay", "pexels": the key names and the images' source.
[[nodiscard]] const char* service_name(Service service);

/// The service's request for the keyword; the key travels as that service wants it.
[[nodiscard]] net::HttpRequest search_request(Service service, const StockConfig& config, const std::string& keyword,
                                              const std::string& key, std::uint32_t min_width);

/// The images of a parsed answer; an answer without the service's result array gives none.
[[nodiscard]] std::vector<StockImage> images_of(Service service, const nlohmann::json& answer);

/// One service's images; without a key, or on any failure (no answer, an error status, a body that
/// is not JSON, a passed time limit) none, and nothing is said: error texts can hold the key.
[[nodiscard]] std::vector<StockImage> search_service(Service service, const StockConfig& config,
                                                     const std::string& keyword, const std::optional<std::string>& key,
                                                     std::uint32_t min_width);

/// Images narrower than min_width dropped, then one of each list in turn until all are used.
[[nodiscard]] std::vector<StockImage> merge_by_turns(const std::array<std::vector<StockImage>, 3>& lists,
                                                     std::uint32_t min_width);

}  // namespace ormavel::stock
