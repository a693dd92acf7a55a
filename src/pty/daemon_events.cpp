#include "pty/daemon_events.h"

#include <iostream>

#include "pty/pty_events.h"

namespace ormavel::pty::daemon {
namespace {

namespace event = daemon_core::event;

class Forward {
 public:
  explicit Forward(DaemonLink& link) : link_(link) {}

  void operator()(const event::Hello&) const {}

  void operator()(const event::Attached& e) const {
    const auto pending = link_.take_pending(e.key);
    if (!pending) {
      if (const auto id = link_.id_of(e.key)) link_.set_pid(*id, e.pid);
      return;
    }
    // The id that asked, which the key may no longer name when a newer attach took it over.
    if (link_.set_instance(pending->id, e.key, e.instance)) link_.set_pid(pending->id, e.pid);
    pending->answer.set_value(Attached{e.replay_base64, e.pid, e.resumed});
  }

  void operator()(const event::Output& e) const {
    if (const auto id = link_.id_of(e.key)) emit(kOutputEvent, encoded_output_payload(*id, e.data_base64));
  }

  void operator()(const event::Exited& e) const {
    const auto id = link_.id_of(e.key);
    // The late end of an earlier session under the same key is not this one's.
    if (!id || !link_.is_instance(*id, e.instance)) return;
    end_session(*id);
  }

  void operator()(const event::Sessions& e) const {
    for (const auto& session : e.keys) {
      if (const auto id = link_.id_of(session.key)) link_.set_pid(*id, session.pid);
    }
  }

  /// The daemon refuses only attaches, and answers them in order: this is the oldest one's answer.
  void operator()(const event::Error& e) const {
    std::cerr << "[ormaveld] " << e.message << '\n';
    const auto pending = link_.take_pending("");
    if (!pending) return;
    if (!pending->abandoned) return pending->answer.set_value(Refused{e.message});
    // Its caller gave up waiting and handed the id out: that session never started.
    if (link_.key_of(pending->id) == pending->key) end_session(pending->id);
  }

 private:
  void emit(std::string_view name, const host::Json& payload) const {
    if (auto* windows = link_.windows()) windows->emit_all(name, payload);
  }
  void end_session(std::uint32_t id) const {
    emit(kExitEvent, exit_payload(id));
    link_.unbind(id);
  }

  DaemonLink& link_;
};

}  // namespace

void forward(DaemonLink& link, const daemon_core::Event& event) { std::visit(Forward(link), event); }

}  // namespace ormavel::pty::daemon
