#include "pty/daemon_events.h"

#include <iostream>

#include "codec/base64.h"
#include "pty/daemon_link.h"

namespace ormavel::pty::daemon {
namespace {

namespace event = daemon_core::event;

class Forward {
 public:
  explicit Forward(HostedSession& session) : session_(session) {}

  void operator()(const event::Hello&) const {}

  void operator()(const event::Attached& e) const {
    session_.link().set_pid(session_.id(), e.pid);
    session_.answered(Attached{e.replay_base64, e.pid, e.resumed});
  }

  /// Output that is not base64 is dropped like any line that is not an event.
  void operator()(const event::Output& e) const {
    if (auto bytes = codec::base64_decode(e.data_base64); bytes && !bytes->empty()) session_.output(std::move(*bytes));
  }

  /// Only this session's output comes on its connection, so its end is this session's.
  void operator()(const event::Exited&) const { session_.exited(); }

  /// A list may be asked on any session's connection: it tells of every session.
  void operator()(const event::Sessions& e) const {
    for (const auto& session : e.keys) {
      if (const auto id = session_.link().id_of(session.key)) session_.link().set_pid(*id, session.pid);
    }
  }

  /// The daemon refuses only attaches; the first answer on a connection is its attach's.
  void operator()(const event::Error& e) const {
    std::cerr << "[ormaveld] " << e.message << '\n';
    session_.answered(Refused{e.message});
  }

 private:
  HostedSession& session_;
};

}  // namespace

void forward(HostedSession& session, const daemon_core::Event& event) { std::visit(Forward(session), event); }

}  // namespace ormavel::pty::daemon
