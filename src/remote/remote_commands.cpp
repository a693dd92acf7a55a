/*
 * Gives the page its commands over the remote service: starting and stopping a run, status,
 * pairing, and the pane, profile, notice and snapshot data that phones are shown. Each handler
 * looks the service up in the call's state, and most then work on its hub, so the handlers keep
 * nothing between calls. Records built as ordered JSON are turned into the dispatcher's JSON
 * before they go back. Failures return as a failed result carrying a text.
 */
#include "remote/remote_commands.h"

#include "remote/remote_service.h"

namespace ormavel::remote {
namespace {

using core::CallContext;
using core::CommandResult;

// Goes through text because the two JSON types do not share an object container. dump throws on a
// string that is not valid UTF-8.
core::Json plain(const Json& ordered) { return core::Json::parse(ordered.dump()); }

CommandResult info_or_failure(const std::variant<RemoteInfo, std::string>& result) {
  if (const auto* failed = std::get_if<std::string>(&result)) return CommandResult::fail(*failed);
  return plain(to_json(std::get<RemoteInfo>(result)));
}

nlohmann::json status(RemoteHub& hub) {
  const auto info = hub.info();
  nlohmann::ordered_json j;
  j["info"] = info ? to_json(*info) : Json(nullptr);
  j["clients"] = hub.clients();
  j["relay_online"] = hub.relay_online();
  return nlohmann::json::parse(j.dump());
}

}  // namespace

void register_remote_commands(core::Dispatcher& dispatcher) {
  dispatcher.add_async<>("remote_start", {}, [](CallContext& c) -> CommandResult {
    return info_or_failure(c.state.get<RemoteService>().start());
  });
  dispatcher.add_sync<>("remote_stop", {}, [](CallContext& c) -> CommandResult {
    // The run has ended when the command returns, but the stored flag changes later, in the
    // spawned task. That task holds the service by reference, so the service must outlive it.
    auto& service = c.state.get<RemoteService>();
    service.stop_run();
    // The store blocks on D-Bus: never on the main thread.
    service.app().spawn([&service] { service.store_enabled(false); });
    return nullptr;
  });
  dispatcher.add_sync<>("remote_status", {}, [](CallContext& c) -> CommandResult {
    return status(c.state.get<RemoteService>().hub());
  });
  dispatcher.add_async<>("remote_reset_pairing", {}, [](CallContext& c) -> CommandResult {
    return info_or_failure(c.state.get<RemoteService>().reset_pairing());
  });
  dispatcher.add_sync<>("remote_sessions", {}, [](CallContext& c) -> CommandResult {
    Json list = Json::array();
    for (const auto& s : c.state.get<RemoteService>().hub().sessions()) list.push_back(to_json(s));
    return plain(list);
  });
  dispatcher.add_sync<std::uint32_t, std::string, bool, bool, std::string, std::uint32_t, std::string, std::string>(
      "remote_set_pane", {"id", "title", "running", "focused", "tab", "tabIndex", "icon", "profileId"},
      [](CallContext& c, std::uint32_t id, std::string title, bool running, bool focused, std::string tab,
         std::uint32_t tab_index, std::string icon, std::string profile_id) -> CommandResult {
        // The page passes no cols or rows, so both reach set_pane at their SessionMeta defaults.
        SessionMeta pane;
        pane.id = id;
        pane.title = std::move(title);
        pane.running = running;
        pane.focused = focused;
        pane.tab = std::move(tab);
        pane.tab_index = tab_index;
        pane.icon = std::move(icon);
        pane.profile_id = std::move(profile_id);
        c.state.get<RemoteService>().hub().set_pane(std::move(pane));
        return nullptr;
      });
  dispatcher.add_sync<std::uint32_t, std::string, std::string, std::string>(
      "remote_notify", {"id", "kind", "title", "body"},
      [](CallContext& c, std::uint32_t id, std::string kind, std::string title, std::string body) -> CommandResult {
        c.state.get<RemoteService>().hub().broadcast(notify_message(id, std::move(kind), std::move(title), std::move(body)));
        return nullptr;
      });
  dispatcher.add_sync<std::uint32_t>("remote_release_size", {"id"}, [](CallContext& c, std::uint32_t id) -> CommandResult {
    auto& app = c.state.get<RemoteService>().app();
    app.hub->broadcast(id_message("unfit", id));
    // size_of gives columns first while resize takes rows first, hence the swap: a size of {120,
    // 40} becomes resize(id, 40, 120). Without a known size the terminal stays as it is, though
    // the phones have already been sent "unfit".
    if (const auto size = app.hub->size_of(id)) app.resize(id, size->second, size->first);
    return nullptr;
  });
  dispatcher.add_sync<core::Json>("remote_set_profiles", {"profiles"}, [](CallContext& c, core::Json given) -> CommandResult {
    // Collected in full before the hub is touched: one bad entry refuses the whole list and leaves
    // the hub's profiles unchanged. An empty array is accepted and sets an empty list.
    std::vector<ProfileInfo> profiles;
    const auto refuse = [] {
      return CommandResult::fail("command remote_set_profiles: argument profiles: expected a list of profiles");
    };
    if (!given.is_array()) return refuse();
    for (const auto& entry : given) {
      auto profile = read_profile(entry);
      if (!profile) return refuse();
      profiles.push_back(std::move(*profile));
    }
    c.state.get<RemoteService>().hub().set_profiles(std::move(profiles));
    return nullptr;
  });
  dispatcher.add_sync<std::uint64_t, std::string, std::optional<core::Json>>(
      "remote_snapshot", {"req", "data", "look"},
      [](CallContext& c, std::uint64_t req, std::string data, std::optional<core::Json> look) -> CommandResult {
        // An omitted look is handed on as JSON null.
        c.state.get<RemoteService>().hub().answer_snapshot(req, {std::move(data), look.value_or(nullptr)});
        return nullptr;
      });
}

}  // namespace ormavel::remote
