/*
 * Parses the manifest text and copies the wanted fields into a Manifest, returning a reason at the
 * first required one that is absent or of the wrong type. The lookup helpers return null for those
 * cases and otherwise point into the parsed document, so their results are valid only while doc
 * lives.
 */
#include "update/manifest.h"

#include <nlohmann/json.hpp>

#include "update/version.h"

namespace ormavel::update {
namespace {

using Json = nlohmann::json;

const Json* member(const Json& object, const char* key) {
  auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

const std::string* text_member(const Json& object, const char* key) {
  const Json* value = member(object, key);
  return value && value->is_string() ? &value->get_ref<const std::string&>() : nullptr;
}

}  // namespace

std::variant<Manifest, std::string> parse_manifest(std::string_view text) {
  // The false turns parse exceptions off: malformed text gives a discarded value, which the next
  // line refuses.
  const Json doc = Json::parse(text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) return std::string("the manifest is not a JSON object");
  Manifest m;
  const auto* version = text_member(doc, "version");
  if (!version || !parse_version(*version)) return std::string("the manifest has no semantic version");
  m.version = *version;
  if (const auto* notes = text_member(doc, "notes")) m.notes = *notes;  // notes are optional text
  const Json* platforms = member(doc, "platforms");
  const Json* package = platforms && platforms->is_object() ? member(*platforms, kPlatform.data()) : nullptr;
  if (!package || !package->is_object()) return std::string("the manifest has no package for ") + kPlatform.data();
  const auto* url = text_member(*package, "url");
  const auto* signature = text_member(*package, "signature");
  const Json* size = member(*package, "size");
  if (!url || !signature) return std::string("the package has no url or signature");
  // The type test comes before get and turns away negative numbers, fractions and quoted digits.
  // The cap itself is allowed: 536870912 passes, 536870913 does not.
  if (!size || !size->is_number_unsigned() || size->get<std::uint64_t>() == 0 ||
      size->get<std::uint64_t>() > kMaxPackageBytes)
    return std::string("the package size is missing or out of range");
  m.url = *url;
  m.signature = *signature;
  m.size = size->get<std::uint64_t>();
  return m;
}

}  // namespace ormavel::update
