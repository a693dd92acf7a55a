#include "pty/daemon_session.h"

#include <tuple>

#include "codec/base64.h"

namespace ormavel::pty::daemon {
namespace core = daemon_core;
namespace {

constexpr std::string_view kNotHosted = "その端末は裏方にありません";

}  // namespace

AttachOutcome attach(DaemonLink& link, std::uint32_t id, const std::string& key,
                                           const std::optional<std::string>& cwd, std::uint16_t cols,
                                           std::uint16_t rows, std::vector<core::EnvPair> env) {
  link.bind(id, key);
  auto pending = std::make_shared<PendingAttach>();
  pending->key = key;
  pending->id = id;
  auto answer = pending->answer.get_future();
  if (auto failure = link.send_attach(core::request::Attach{key, cwd, cols, rows, std::move(env)}, pending)) {
    link.unbind(id);
    return std::move(*failure);
  }
  if (answer.wait_for(kAttachWait) != std::future_status::ready && link.abandon(pending)) return Attached{};

  auto result = answer.get();
  if (!std::holds_alternative<Attached>(result)) {
    link.unbind(id);
    return result;
  }
  // The shell's process id may come later with the session list.
  if (std::get<Attached>(result).pid == 0) std::ignore = link.send(core::request::List{});
  return result;
}

Failure write(DaemonLink& link, std::uint32_t id, std::span<const std::uint8_t> bytes) {
  const auto key = link.key_of(id);
  if (!key) return std::string(kNotHosted);
  return link.send(core::request::Write{*key, codec::base64_encode(bytes)});
}

Failure resize(DaemonLink& link, std::uint32_t id, std::uint16_t cols, std::uint16_t rows) {
  const auto key = link.key_of(id);
  if (!key) return std::string(kNotHosted);
  return link.send(core::request::Resize{*key, cols, rows});
}

Failure close(DaemonLink& link, std::uint32_t id) {
  const auto key = link.key_of(id);
  if (!key) return std::string(kNotHosted);
  link.unbind(id);
  return link.send(core::request::Close{*key});
}

}  // namespace ormavel::pty::daemon
