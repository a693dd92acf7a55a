/*
 * Speaks the search APIs of three stock-photo services and brings their answers into one shape.
 * search_service takes one service through the whole path: search_request builds the address and
 * places the key where that service reads it, net::perform sends it, and images_of maps the parsed
 * answer with the function chosen by mapping. Missing or mistyped members become empty texts or
 * zeros, so an odd item does not spoil the rest of its list. merge_by_turns takes three such
 * lists, filters them by width and interleaves them.
 */
#include "stock/stock_providers.h"

#include <cctype>
#include <limits>
#include <utility>

namespace ormavel::stock {
namespace {

using Json = nlohmann::json;

/// Form encoding of a query value: unreserved bytes as they are, space as "+", the rest %XX.
std::string form_encode(const std::string& text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  // The bytes must be unsigned: isalnum is undefined for most negative values, and the shift has
  // to give an index from 0 to 15. "ä" in UTF-8 is C3 A4 and becomes "%C3%A4".
  for (const unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
      out += static_cast<char>(c);
    } else if (c == ' ') {
      out += '+';
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0xf];
    }
  }
  return out;
}

std::string query_of(const std::vector<std::pair<std::string, std::string>>& params) {
  std::string query;
  for (const auto& [name, value] : params) {
    // The result carries its own leading "?", so callers append it directly to a path. Names are
    // added unencoded and must therefore be plain.
    query += query.empty() ? '?' : '&';
    query += name + '=' + form_encode(value);
  }
  return query;
}

/// The member at a dotted path; null when any step is missing or not an object.
const Json& member(const Json& item, std::initializer_list<const char*> path) {
  // Static because a reference to it is returned. In the other case the reference points into
  // item, which must outlive its use.
  static const Json kNull;
  const Json* at = &item;
  for (const char* name : path) {
    if (!at->is_object()) return kNull;
    auto found = at->find(name);
    if (found == at->end()) return kNull;
    at = &*found;
  }
  return *at;
}

std::string text_at(const Json& item, std::initializer_list<const char*> path) {
  const Json& value = member(item, path);
  return value.is_string() ? value.get<std::string>() : std::string();
}

/// A whole number within signed 64 bits in decimal; anything else "".
std::string integer_id(const Json& value) {
  // The parser stores non-negative whole numbers as unsigned and negative ones as signed, so both
  // kinds need a branch. 9223372036854775808 is one past the signed maximum and gives ""; 1.0 is
  // stored as a floating-point number and gives "" too.
  if (value.is_number_unsigned())
    return value.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())
               ? value.dump()
               : std::string();
  return value.is_number_integer() ? value.dump() : std::string();
}

/// Absent, negative or fractional: 0; a larger whole number modulo 2^32.
std::uint32_t dimension(const Json& value) {
  // The cast keeps the low 32 bits: 4294967301 is 2^32 + 5 and becomes 5.
  if (value.is_number_unsigned()) return static_cast<std::uint32_t>(value.get<std::uint64_t>());
  if (value.is_number_integer()) {
    const auto n = value.get<std::int64_t>();
    return n < 0 ? 0 : static_cast<std::uint32_t>(n);
  }
  return 0;
}

// Pairs the name of the answer's array member with the function that turns one of its elements
// into a StockImage.
struct Mapping {
  const char* results;
  StockImage (*map)(const Json& item);
};

// The values are matched to StockImage's members by position. Several neighbours are texts, so
// swapping two of them, or reordering the struct, would still compile and mix up the fields.
StockImage from_unsplash(const Json& item) {
  return {text_at(item, {"id"}), text_at(item, {"urls", "thumb"}), text_at(item, {"urls", "regular"}),
          text_at(item, {"user", "name"}), text_at(item, {"user", "links", "html"}), "unsplash",
          dimension(member(item, {"width"})), dimension(member(item, {"height"}))};
}

// The id is numeric in this service's answers, so it goes through integer_id; text_at would give
// an empty text for a number.
StockImage from_pixabay(const Json& item) {
  return {integer_id(member(item, {"id"})), text_at(item, {"previewURL"}), text_at(item, {"largeImageURL"}),
          text_at(item, {"user"}), text_at(item, {"pageURL"}), "pixabay",
          dimension(member(item, {"imageWidth"})), dimension(member(item, {"imageHeight"}))};
}

StockImage from_pexels(const Json& item) {
  return {integer_id(member(item, {"id"})), text_at(item, {"src", "medium"}), text_at(item, {"src", "large2x"}),
          text_at(item, {"photographer"}), text_at(item, {"photographer_url"}), "pexels",
          dimension(member(item, {"width"})), dimension(member(item, {"height"}))};
}

Mapping mapping(Service service) {
  switch (service) {
    case Service::unsplash: return {"results", from_unsplash};
    case Service::pixabay: return {"hits", from_pixabay};
    case Service::pexels: return {"photos", from_pexels};
  }
  return {"", nullptr};
}

}  // namespace

nlohmann::json to_json(const StockImage& image) {
  return {{"id", image.id},         {"thumb", image.thumb},   {"full", image.full},
          {"credit", image.credit}, {"creditUrl", image.credit_url}, {"source", image.source},
          {"width", image.width},   {"height", image.height}};
}

const char* service_name(Service service) {
  switch (service) {
    case Service::unsplash: return "unsplash";
    case Service::pixabay: return "pixabay";
    case Service::pexels: return "pexels";
  }
  return "";
}

net::HttpRequest search_request(Service service, const StockConfig& config, const std::string& keyword,
                                const std::string& key, std::uint32_t min_width) {
  switch (service) {
    case Service::unsplash: {
      auto request = stock_request(
          config,
          config.unsplash_api + "/search/photos" +
              query_of({{"query", keyword}, {"per_page", "30"}, {"orientation", "landscape"}}),
          config.search_limit);
      request.headers.push_back({"Authorization", "Client-ID " + key});
      return request;
    }
    case Service::pixabay: {
      std::vector<std::pair<std::string, std::string>> params{
          {"key", key},       {"q", keyword},     {"image_type", "photo"}, {"orientation", "horizontal"},
          {"per_page", "50"}, {"safesearch", "true"}};
      // Zero means no minimum, and the parameter is then left out. The other two requests do not
      // pass a width, so merge_by_turns has to filter in any case.
      if (min_width > 0) params.emplace_back("min_width", std::to_string(min_width));
      return stock_request(config, config.pixabay_api + "/api/" + query_of(params), config.search_limit);
    }
    case Service::pexels: {
      auto request = stock_request(
          config,
          config.pexels_api + "/v1/search" +
              query_of({{"query", keyword}, {"per_page", "50"}, {"orientation", "landscape"}}),
          config.search_limit);
      // Here the header holds the bare key, without the "Client-ID " prefix that the Unsplash
      // request adds.
      request.headers.push_back({"Authorization", key});
      return request;
    }
  }
  return {};
}

std::vector<StockImage> images_of(Service service, const nlohmann::json& answer) {
  const auto [results, map] = mapping(service);
  // The answer may be any JSON value. For a root that is not an object member returns null, which
  // fails the array test below.
  const Json& list = member(answer, {results});
  std::vector<StockImage> images;
  if (!list.is_array()) return images;
  for (const auto& item : list) images.push_back(map(item));
  return images;
}

std::vector<StockImage> search_service(Service service, const StockConfig& config, const std::string& keyword,
                                       const std::optional<std::string>& key, std::uint32_t min_width) {
  if (!key) return {};
  const auto answered = net::perform(search_request(service, config, keyword, *key, min_width));
  const auto* response = std::get_if<net::HttpResponse>(&answered);
  // A body failure is checked even with a 2xx status, because the status alone does not show that
  // the whole body arrived.
  if (!response || response->status < 200 || response->status > 299 || response->body_failure) return {};
  const Json answer = Json::parse(response->body, nullptr, false);
  if (answer.is_discarded()) return {};
  return images_of(service, answer);
}

std::vector<StockImage> merge_by_turns(const std::array<std::vector<StockImage>, 3>& lists, std::uint32_t min_width) {
  // Filtering comes before the turns, so a dropped image does not use up its service's place. With
  // a minimum of 1920, widths 1919 and 1920 leave the second image to take the first turn. An
  // unknown width is 0 and is dropped by any minimum above zero.
  std::array<std::vector<StockImage>, 3> kept;
  for (std::size_t i = 0; i < lists.size(); ++i)
    for (const auto& image : lists[i])
      if (image.width >= min_width) kept[i].push_back(image);
  std::vector<StockImage> merged;
  // Ends after the first round that adds nothing. Lists of 2, 0 and 3 images add 2, 2 and 1 in
  // rounds 0 to 2; round 3 finds them used up and returns the five.
  for (std::size_t turn = 0;; ++turn) {
    bool any = false;
    for (const auto& list : kept) {
      if (turn >= list.size()) continue;
      merged.push_back(list[turn]);
      any = true;
    }
    if (!any) return merged;
  }
}

}  // namespace ormavel::stock
