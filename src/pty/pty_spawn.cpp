#include "pty/pty_spawn.h"

#include <algorithm>
#include <iostream>
#include <system_error>
#include <tuple>

#include "pty/daemon_session.h"
#include "pty/output_pump.h"
#include "pty/pty_events.h"
#include "pty/pty_io.h"
#include "pty/spawn_env.h"
#include "pty/terminal_session_id.h"
#include "codec/base64.h"
#include "codec/utf8.h"
#include "pty-core/login_shell.h"
#include "shell/shell_integration.h"

namespace ormavel::pty {

host::Json to_json(const SpawnResult& result) {
  return {{"id", result.id},
          {"cwd", result.cwd},
          {"resumed", result.resumed},
          {"replay", result.replay},
          {"note", result.note},
          {"shell", result.shell}};
}

namespace spawn {
namespace {

constexpr std::string_view kWindowClosed = "ウィンドウが閉じられています";

/// Our start-up files for a shell of that kind, or for any (none: the daemon picks the shell).
/// Without them the shell still starts, running the user's own files.
ShellFiles shell_files(std::optional<ShellKind> kind) {
  ShellFiles files;
  if (!kind || *kind == ShellKind::zsh) {
    if (const auto dir = shell::zsh_integration_dir()) files.zsh_dir = dir->string();
  }
  if (!kind || *kind == ShellKind::bash) {
    if (const auto file = shell::bash_startup_file_path()) files.bash_file = file->string();
  }
  return files;
}

/// Starts the reader and the pump of a session that is already in the table. The pump sends a
/// batch only while the window's page has credit for it; meanwhile the channel fills and the
/// reader leaves the rest in the terminal, which holds the shell back. The batches go to the
/// session's own page alone; it never changes, since only that page takes the session over.
void start_session_threads(PtyManager& manager, host::WindowHost& windows, std::uint32_t id,
                           const std::shared_ptr<PtySession>& session) {
  const std::shared_ptr<SessionIo> io = session->io;
  const std::shared_ptr<OutputCredit> credit = session->credit;
  // The stop functions hold the session weakly, so an ended session's terminal is not kept for them.
  manager.threads().start([io] { io->run(); }, [weak = std::weak_ptr(io)] {
    if (auto io = weak.lock()) io->stop();
  });
  manager.threads().start(
      [&manager, &windows, io, credit, recent = session->recent, log = session->log, id,
       label = session->window_label, page = session->page] {
        run_output_pump(io->output(), [&](std::span<const std::uint8_t> batch) {
          // A closed credit (session killed, window gone, shutting down) drains without sending.
          if (!credit->wait_for_room() || manager.stopping()) return;
          recent->keep_and_send(batch, [&] {
            if (auto* observer = manager.observer()) observer->push_output(id, batch);
            windows.send_output(label, page, id, batch);
            if (log) log->write(batch);  // exactly what the page gets
          });
          credit->spend(batch.size());
        });
        if (log) log->stop();
        if (manager.stopping()) return;
        if (auto* observer = manager.observer()) observer->remove_session(id);
        windows.emit_to(label, kExitEvent, exit_payload(id));
        reap(manager, id);
        release_terminal(manager, id);
      },
      [weak = std::weak_ptr(credit)] {
        if (auto credit = weak.lock()) credit->close();
      });
}

/// Whether the window still exists. A window destroyed after this answer ends the session itself,
/// since its sessions are ended only after the window has left the host's labels.
bool window_open(host::WindowHost& windows, std::string_view label) {
  const auto labels = windows.labels();
  return std::find(labels.begin(), labels.end(), label) != labels.end();
}

/// The daemon road: the daemon hosts the shell under the key; the id is taken before the attach
/// and stays used when it fails.
std::variant<SpawnResult, std::string> spawn_on_daemon(PtyManager& manager, DaemonLink& link,
                                                       host::WindowHost& windows, std::string_view window_label,
                                                       std::string_view key, const SpawnRequest& request) {
  if (auto failure = link.connect(windows)) return std::move(*failure);
  const std::uint32_t id = manager.take_next_id();
  const std::optional<std::string> folder = resolve_working_folder(request.cwd);
  auto log = open_session_log(request.runtime, windows, std::string(window_label), id, request.log_name);
  auto attached = daemon::attach(link, id, std::string(key), std::string(window_label), request.page, folder,
                                 request.cols, request.rows, daemon_environment(*request.term_session_id, shell_files(std::nullopt)),
                                 std::move(log));
  if (auto* refused = std::get_if<Refused>(&attached)) return std::move(refused->message);
  if (auto* failure = std::get_if<std::string>(&attached)) return std::move(*failure);
  auto& answer = std::get<Attached>(attached);
  // The daemon starts SHELL of the environment sent; a resumed shell was started the same way.
  return SpawnResult{id, folder.value_or(""), answer.resumed, std::move(answer.replay), "", shell_name(shell_program())};
}

/// A page that came back (reloaded, or reconnected after losing its connection) takes over the
/// live session it owned under the pane's key: its recent output as the replay, the live stream
/// from the marker event on, and a full credit, since what the lost page held is never acknowledged.
std::optional<SpawnResult> take_over(PtyManager& manager, host::WindowHost& windows, std::string_view window_label,
                                     const SpawnRequest& request, std::string_view term_session_id) {
  if (request.page.empty() || term_session_id.empty()) return std::nullopt;
  std::uint32_t id = 0;
  const auto session = manager.with_sessions([&](SessionTable& sessions) -> std::shared_ptr<PtySession> {
    for (const auto& [each, s] : sessions) {
      if (s->child && s->window_label == window_label && s->page == request.page &&
          s->term_session_id == term_session_id) {
        id = each;
        // The page may have come back at another size.
        std::ignore = s->child->resize(request.cols, request.rows);
        return s;
      }
    }
    return nullptr;
  });
  if (!session) return std::nullopt;
  if (session->log) session->log->set_name(request.log_name);
  const std::string replay = session->recent->take_over([&] {
    session->credit->grant(kOutputCreditBytes);
    windows.emit_to(window_label, kResumedEvent, host::Json{{"id", id}});
  });
  return SpawnResult{id, "", true, codec::base64_encode({reinterpret_cast<const std::uint8_t*>(replay.data()), replay.size()}), "",
                     session->shell};
}

std::variant<SpawnResult, std::string> spawn_direct(PtyManager& manager, host::WindowHost& windows,
                                                    std::string_view window_label, const SpawnRequest& request) {
  const std::string program = shell_program();
  const std::string_view given_id =
      request.term_session_id ? codec::trim_white_space(*request.term_session_id) : std::string_view();
  if (auto taken = take_over(manager, windows, window_label, request, given_id)) return std::move(*taken);
  const std::string term_session_id = given_id.empty() ? default_term_session_id() : std::string(given_id);
  const std::optional<std::string> folder = resolve_working_folder(request.cwd);
  auto environment = direct_environment(term_session_id, shell_files(shell_kind(program)));
  auto argv = login_shell_argv(program, environment);
  const SpawnOptions options{program, std::move(argv), std::move(environment), folder.value_or(""), request.cols,
                             request.rows};
  PtyProcess::SpawnError error{};
  auto process = PtyProcess::spawn(options, error);
  if (!process) {
    return (error.failure == PtyProcess::Failure::open_terminal ? "openpty失敗: " : "シェル起動失敗: ") + error.reason;
  }
  auto child = std::make_shared<PtyProcess>(std::move(*process));
  std::string io_error;
  auto io = SessionIo::create(child, io_error);
  if (!io) return "reader複製失敗: " + io_error;

  const std::uint32_t id = manager.take_next_id();
  auto session = std::make_shared<PtySession>(
      PtySession{.child = std::move(child),
                 .io = std::move(io),
                 .window_label = std::string(window_label),
                 .page = request.page,
                 .term_session_id = std::string(given_id),
                 .shell = shell_name(program),
                 .log = open_session_log(request.runtime, windows, std::string(window_label), id, request.log_name)});
  manager.with_sessions([&](SessionTable& sessions) { sessions.emplace(id, session); });
  if (auto* observer = manager.observer()) observer->upsert_session(id, std::nullopt, std::pair{request.cols, request.rows});
  try {
    start_session_threads(manager, windows, id, session);
  } catch (const std::system_error& e) {
    // Without its threads the session would never be read; end it rather than leave it hanging.
    session->io->stop();
    std::ignore = io::pty_kill(manager, id);
    return "reader複製失敗: " + std::string(e.what());
  }
  if (!window_open(windows, window_label)) {
    std::ignore = io::pty_kill(manager, id);
    return std::string(kWindowClosed);
  }
  return SpawnResult{id, folder.value_or(""), false, "", "", shell_name(program)};
}

}  // namespace

std::variant<SpawnResult, std::string> pty_spawn(PtyManager& manager, DaemonLink& link, host::WindowHost& windows,
                                                 std::string_view window_label, const SpawnRequest& request) {
  const std::string_view key =
      request.persistent && request.term_session_id ? session_key(*request.term_session_id) : std::string_view();
  if (!key.empty()) {
    auto hosted = spawn_on_daemon(manager, link, windows, window_label, key, request);
    if (auto* started = std::get_if<SpawnResult>(&hosted)) return std::move(*started);
    // The pane still gets a shell, and says why it is not a kept one.
    const std::string note = "常駐にできないので、この場で開きます: " + std::get<std::string>(hosted);
    std::cerr << "[ormavel] " << note << '\n';
    auto direct = spawn_direct(manager, windows, window_label, request);
    if (auto* started = std::get_if<SpawnResult>(&direct)) started->note = note;
    return direct;
  }
  return spawn_direct(manager, windows, window_label, request);
}

}  // namespace spawn
}  // namespace ormavel::pty
