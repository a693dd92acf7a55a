// Search answers and picture addresses come from outside; every byte string must be read without a
// crash, and what is read must be writable for the page.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include <nlohmann/json.hpp>

#include "stock/stock_fetch.h"
#include "stock/stock_providers.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  (void)ormavel::stock::is_allowed_image_url(text, {"images.unsplash.com", "cdn.pixabay.com"});
  const auto answer = nlohmann::json::parse(text, nullptr, false);
  if (answer.is_discarded()) return 0;
  for (const auto service : ormavel::stock::kServices)
    for (const auto& image : ormavel::stock::images_of(service, answer))
      (void)ormavel::stock::to_json(image).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  return 0;
}
