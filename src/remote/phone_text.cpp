/*
 * Seals messages for a phone and holds the sealed result, not the plain text, to the size cap; a
 * list that misses it gets one second try without icons.
 */
#include "remote/phone_text.h"

namespace ormavel::remote {
namespace {

std::optional<std::string> seal_json(const ormavel_remote_core::crypto::Sealer& sealer, const Json& message) {
  // Invalid UTF-8 becomes the replacement character here; dump's strict default would throw
  // instead.
  return seal_capped(sealer, message.dump(-1, ' ', false, Json::error_handler_t::replace));
}

}  // namespace

std::optional<std::string> seal_capped(const ormavel_remote_core::crypto::Sealer& sealer, std::string_view text) {
  std::string sealed = sealer.seal(text);
  if (sealed.size() > kMaxSealedText) return std::nullopt;
  return sealed;
}

std::optional<std::string> seal_for_phone(const ormavel_remote_core::crypto::Sealer& sealer, const Json& message) {
  if (auto sealed = seal_json(sealer, message)) return sealed;
  const std::string type = message.value("type", "");
  if (type != "sessions" && type != "profiles") return std::nullopt;
  Json blanked = message;
  for (auto& entry : blanked[type]) entry["icon"] = "";
  return seal_json(sealer, blanked);
}

}  // namespace ormavel::remote
