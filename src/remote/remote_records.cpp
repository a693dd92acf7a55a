/*
 * Turns the remote records into JSON and builds the messages sent to phones, each marked by a
 * "type" key. Message builders start from one shared helper and add their own fields, except the
 * terminal output text, which is put together by hand. In the other direction, one reader checks a
 * profile that came from the page.
 */
#include "remote/remote_records.h"

namespace ormavel::remote {

Json to_json(const SessionMeta& m) {
  Json j;
  j["id"] = m.id;
  j["title"] = m.title;
  j["cols"] = m.cols;
  j["rows"] = m.rows;
  j["running"] = m.running;
  j["focused"] = m.focused;
  j["tab"] = m.tab;
  j["tab_index"] = m.tab_index;
  j["icon"] = m.icon;
  j["profile_id"] = m.profile_id;
  return j;
}

Json to_json(const ProfileInfo& p) {
  Json j;
  j["id"] = p.id;
  j["name"] = p.name;
  j["icon"] = p.icon;
  return j;
}

Json to_json(const RemoteInfo& i) {
  Json j;
  j["host"] = i.host;
  j["port"] = i.port;
  j["token"] = i.token;
  j["room"] = i.room;
  j["relay"] = i.relay;
  j["url"] = i.url;
  return j;
}

// id and name must be strings, though empty ones pass. A missing icon becomes an empty string, but
// an icon that is present and not a string, null included, refuses the entry. Other keys are
// ignored.
std::optional<ProfileInfo> read_profile(const nlohmann::json& value) {
  if (!value.is_object()) return std::nullopt;
  const auto id = value.find("id");
  const auto name = value.find("name");
  const auto icon = value.find("icon");
  if (id == value.end() || !id->is_string() || name == value.end() || !name->is_string()) return std::nullopt;
  if (icon != value.end() && !icon->is_string()) return std::nullopt;
  return ProfileInfo{id->get<std::string>(), name->get<std::string>(),
                     icon == value.end() ? std::string() : icon->get<std::string>()};
}

namespace {
Json typed(std::string_view type) {
  Json j;
  j["type"] = type;
  return j;
}
}  // namespace

Json sessions_message(const std::vector<SessionMeta>& sessions) {
  Json j = typed("sessions");
  // Set before the loop so that an empty list is sent as [] and not as null.
  j["sessions"] = Json::array();
  for (const auto& s : sessions) j["sessions"].push_back(to_json(s));
  return j;
}

Json profiles_message(const std::vector<ProfileInfo>& profiles) {
  Json j = typed("profiles");
  j["profiles"] = Json::array();
  for (const auto& p : profiles) j["profiles"].push_back(to_json(p));
  return j;
}

Json data_message(std::string_view type, std::uint32_t id, std::string data) {
  Json j = typed(type);
  j["id"] = id;
  j["data"] = std::move(data);
  return j;
}

// Nothing is escaped here, so base64 must hold only characters that can stand in a JSON string as
// they are. For id 7 and "aGk=" the text is {"type":"output","id":7,"data":"aGk="}.
std::string output_text(std::uint32_t id, std::string_view base64) {
  std::string text = R"({"type":"output","id":)";
  text += std::to_string(id);
  text += R"(,"data":")";
  text += base64;
  text += R"("})";
  return text;
}

Json look_message(std::uint32_t id, const nlohmann::json& look) {
  Json j = typed("look");
  j["id"] = id;
  // Reparsed from text to change JSON type; a null look stays in the message as null.
  j["look"] = Json::parse(look.dump());
  return j;
}

Json id_message(std::string_view type, std::uint32_t id) {
  Json j = typed(type);
  j["id"] = id;
  return j;
}

Json notify_message(std::uint32_t id, std::string kind, std::string title, std::string body) {
  Json j = typed("notify");
  j["id"] = id;
  j["kind"] = std::move(kind);
  j["title"] = std::move(title);
  j["body"] = std::move(body);
  return j;
}

}  // namespace ormavel::remote
