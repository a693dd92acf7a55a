#pragma once
// The records remote access hands to the phone and the page, and the JSON of each.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace ormavel::remote {

using Json = nlohmann::ordered_json;

struct SessionMeta {
  std::uint32_t id = 0;
  std::string title;
  std::uint16_t cols = 0;  ///< 0: no size given yet
  std::uint16_t rows = 0;
  bool running = false;
  bool focused = false;
  std::string tab;
  std::uint32_t tab_index = 0;
  std::string icon;
  std::string profile_id;

  bool operator==(const SessionMeta&) const = default;
};

struct ProfileInfo {
  std::string id;
  std::string name;
  std::string icon;

  bool operator==(const ProfileInfo&) const = default;
};

struct RemoteInfo {
  std::string host;
  std::uint16_t port = 0;
  std::string token;
  std::string room;
  std::string relay;
  std::string url;
};

[[nodiscard]] Json to_json(const SessionMeta& meta);
[[nodiscard]] Json to_json(const ProfileInfo& profile);
[[nodiscard]] Json to_json(const RemoteInfo& info);

/// A profile as the page gives it: "id" and "name" text, "icon" text or absent; none otherwise.
[[nodiscard]] std::optional<ProfileInfo> read_profile(const nlohmann::json& value);

// Host-to-phone messages; "type" first, then the variant's fields.
[[nodiscard]] Json sessions_message(const std::vector<SessionMeta>& sessions);
[[nodiscard]] Json profiles_message(const std::vector<ProfileInfo>& profiles);
[[nodiscard]] Json data_message(std::string_view type, std::uint32_t id, std::string data);  ///< "output", "snapshot"
/// The text of an "output" message, written directly: the pump sends one per batch, and base64
/// needs no escaping.
[[nodiscard]] std::string output_text(std::uint32_t id, std::string_view base64);
[[nodiscard]] Json look_message(std::uint32_t id, const nlohmann::json& look);
[[nodiscard]] Json id_message(std::string_view type, std::uint32_t id);  ///< "exit", "unfit"
[[nodiscard]] Json notify_message(std::uint32_t id, std::string kind, std::string title, std::string body);

}  // namespace ormavel::remote
