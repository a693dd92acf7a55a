#include "pty/daemon_hosted.h"

#include "pty/daemon_events.h"
#include "pty/daemon_link.h"
#include "pty/daemon_socket.h"
#include "pty/output_pump.h"
#include "pty/pty_events.h"

namespace ormavel::pty {

HostedSession::HostedSession(DaemonLink& link, std::uint32_t id, std::string key, std::string label, std::string page,
                             std::shared_ptr<daemon::DaemonConnection> connection, std::shared_ptr<SessionLog> log)
    : link_(link),
      id_(id),
      key_(std::move(key)),
      label_(std::move(label)),
      page_(std::move(page)),
      connection_(std::move(connection)),
      channel_(kHostedOutputLimit, [connection = connection_.get()] { connection->wake(); }),
      log_(std::move(log)) {}

bool HostedSession::abandon() {
  std::lock_guard lock(mutex_);
  abandoned_ = !answered_;
  return abandoned_;
}

void HostedSession::answered(AttachOutcome outcome) {
  bool refused;
  {
    std::lock_guard lock(mutex_);
    if (answered_) return;
    answered_ = true;
    refused = !std::holds_alternative<Attached>(outcome);
    if (abandoned_) {
      // Its caller gave up waiting and handed the id out: a refused session has ended.
      if (refused && ending_ == Ending::none) ending_ = Ending::loud;
    } else {
      answer_.set_value(std::move(outcome));
    }
  }
  if (refused) connection_->stop();
}

void HostedSession::output(std::vector<std::uint8_t> bytes) {
  {
    std::lock_guard lock(mutex_);
    if (ending_ != Ending::none) return;  // nobody reads it any more
  }
  channel_.push(std::move(bytes));
}

void HostedSession::exited() {
  end(Ending::loud);
  connection_->stop();
}

void HostedSession::close() {
  end(Ending::quiet);
  {
    // A connection that has already ended has nothing to wait for.
    std::lock_guard lock(mutex_);
    if (connection_over_) return;
    closing_ = true;
    link_.closing(key_);
  }
  if (send(daemon_core::request::Close{key_})) {
    connection_->stop();  // the daemon counts as gone: its end reports the close done
  } else {
    connection_->finish();
  }
}

void HostedSession::drop() {
  end(Ending::quiet);
  connection_->stop();
}

void HostedSession::grant(std::uint64_t bytes) {
  credit_.grant(static_cast<std::size_t>(std::min<std::uint64_t>(bytes, SIZE_MAX)));
}

HostedSession::Ending HostedSession::end(Ending how) {
  Ending ending;
  {
    std::lock_guard lock(mutex_);
    if (ending_ == Ending::none) ending_ = how;
    ending = ending_;
  }
  // Output of a session that nobody will see is passed over, so its connection reads on.
  if (ending == Ending::quiet) credit_.close();
  return ending;
}

void HostedSession::run_connection() {
  const auto how = connection_->run(
      [this](const daemon_core::Event& event) { daemon::forward(*this, event); },
      [this] { return channel_.has_room(); },
      [] { return daemon::daemon_answers(daemon::own_daemon_socket(), daemon::kAnswerLimit); });
  const Ending ending = end(Ending::loud);
  bool closing;
  {
    std::lock_guard lock(mutex_);
    connection_over_ = true;
    closing = closing_;
    if (!answered_) {
      answered_ = true;
      if (!abandoned_) {
        answer_.set_value(std::string(how == daemon::DaemonConnection::End::stalled ? daemon::kDaemonStalled
                                                                                     : daemon::kConnectionLost));
      }
    }
  }
  if (ending == Ending::loud) link_.unbind(*this);
  // A close that waited behind input the shell never read goes on a connection of its own, so
  // the closed pane's shell does not live on in the daemon.
  if (closing && how == daemon::DaemonConnection::End::stalled) {
    daemon::send_to_daemon(daemon::own_daemon_socket(), daemon_core::request::Close{key_});
  }
  if (closing) link_.closed(key_);
  channel_.end();
}

void HostedSession::run_pump(host::EventSink& windows) {
  run_output_pump(channel_, [&](std::span<const std::uint8_t> batch) {
    if (!credit_.wait_for_room()) return;  // ended quietly or shutting down: nobody reads it
    windows.send_output(label_, page_, id_, batch);
    if (log_) log_->write(batch);  // exactly what the page gets
    credit_.spend(batch.size());
  });
  if (log_) log_->stop();
  bool loud;
  {
    std::lock_guard lock(mutex_);
    loud = ending_ == Ending::loud;
  }
  if (loud && !link_.stopping()) windows.emit_to(label_, kExitEvent, exit_payload(id_));
}

void HostedSession::stop() {
  credit_.close();
  connection_->stop();
}

}  // namespace ormavel::pty
