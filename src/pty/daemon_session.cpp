#include "pty/daemon_session.h"

#include "codec/base64.h"
#include "pty/daemon_socket.h"

namespace ormavel::pty::daemon {
namespace core = daemon_core;
namespace {

constexpr std::string_view kNotHosted = "その端末は裏方にありません";

}  // namespace

AttachOutcome attach(DaemonLink& link, std::uint32_t id, const std::string& key, const std::string& label,
                     const std::string& page, const std::optional<std::string>& cwd, std::uint16_t cols,
                     std::uint16_t rows, std::vector<core::EnvPair> env, std::shared_ptr<SessionLog> log) {
  // The daemon serves connections side by side: an earlier close of the key must have been acted
  // on, or this attach could resume the shell that close then ends.
  link.wait_closed(key, kAttachWait);
  auto socket = link.take_socket();
  if (auto* failure = std::get_if<std::string>(&socket)) return std::move(*failure);
  std::string error;
  auto connection = DaemonConnection::open(std::move(std::get<OwnedFd>(socket)), error);
  if (!connection) return "裏方につながりません: " + error;
  // Queued before the thread starts: the first answer on the connection is this attach's.
  if (auto failure = connection->send(core::request::Hello{core::kProtocolVersion})) return std::move(*failure);
  if (auto failure = connection->send(core::request::Attach{key, cwd, cols, rows, std::move(env)})) {
    return std::move(*failure);
  }
  auto session = std::make_shared<HostedSession>(link, id, key, label, page, std::move(connection), std::move(log));
  auto answer = session->answer();
  if (auto failure = link.start(session)) return std::move(*failure);
  if (answer.wait_for(kAttachWait) != std::future_status::ready) {
    // A stopped daemon takes the connection into its backlog and never answers: the pane opens
    // here instead. The close follows the attach on the same connection, so a daemon that goes on
    // later ends the shell it then starts. A daemon that answers is only slow: the answer is let come.
    const bool serves = daemon_answers(own_daemon_socket(), kAnswerLimit);
    if (session->abandon()) {
      if (serves) return Attached{};
      link.unbind(*session);
      session->close();
      return std::string(kDaemonStalled);
    }
  }

  auto result = answer.get();
  if (!std::holds_alternative<Attached>(result)) {
    link.unbind(*session);
    return result;
  }
  // The shell's process id may come later with the session list.
  if (std::get<Attached>(result).pid == 0) std::ignore = session->send(core::request::List{});
  return result;
}

Failure write(DaemonLink& link, std::uint32_t id, std::span<const std::uint8_t> bytes) {
  const auto session = link.session_of(id);
  if (!session) return std::string(kNotHosted);
  return session->send(core::request::Write{session->key(), codec::base64_encode(bytes)});
}

Failure resize(DaemonLink& link, std::uint32_t id, std::uint16_t cols, std::uint16_t rows) {
  const auto session = link.session_of(id);
  if (!session) return std::string(kNotHosted);
  return session->send(core::request::Resize{session->key(), cols, rows});
}

Failure close(DaemonLink& link, std::uint32_t id) {
  const auto session = link.session_of(id);
  if (!session) return std::string(kNotHosted);
  link.unbind(*session);
  session->close();
  return std::nullopt;
}

}  // namespace ormavel::pty::daemon
