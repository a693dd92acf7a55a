#pragma once
// One browser-mode server per set of user folders: a later `--serve` hands its arguments to the
// running one over a private Unix socket and ends, as a later desktop launch does.
#include <boost/asio/io_context.hpp>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/owned_fd.h"

namespace ormavel::host {

/// "serve-HASH.sock" in the (private) runtime folder, HASH naming the data folder: runs on other
/// user folders sharing the runtime folder keep servers of their own.
[[nodiscard]] std::filesystem::path handover_socket_path(const std::filesystem::path& runtime_dir,
                                                         const std::filesystem::path& data_dir);

/// The message a later launch sends: one line, {"args":[...]} and a newline.
[[nodiscard]] std::string encode_handover(const std::vector<std::string>& args);
/// The arguments of one message line (without its newline); none unless it is exactly that shape,
/// with at most kMaxHandoverArgs valid UTF-8 strings.
[[nodiscard]] std::optional<std::vector<std::string>> decode_handover(std::string_view line);
inline constexpr std::size_t kMaxHandoverArgs = 64;
inline constexpr std::size_t kMaxHandoverLine = 64 * 1024;

/// A live server took the arguments and answered with the address it serves.
struct HandedOver {
  std::string address;
};
/// Nobody serves these folders: this run listens (an invalid descriptor when the socket could not
/// be made; the run then serves without taking hand-overs).
struct Claimed {
  base::OwnedFd listener;
  std::string problem;  ///< why there is no listener, when there is none
};
/// Something listens but gave no address in time, or is not this user's.
struct NoAnswer {
  std::string reason;
};
using HandoverClaim = std::variant<HandedOver, Claimed, NoAnswer>;

/// Hands args to the server listening at path, or takes the path over when none does (a socket
/// left by a server that died is replaced). The folder must already be private.
[[nodiscard]] HandoverClaim hand_over_or_claim(const std::filesystem::path& path, const std::vector<std::string>& args,
                                               std::chrono::milliseconds limit);

/// Answers later launches on a claimed listener until destroyed. Each connection of this user
/// that sends a well-formed message has its arguments passed to on_args (on a worker thread),
/// and gets back the address it returns; any other is closed unanswered.
class HandoverListener {
 public:
  using OnArgs = std::function<std::string(std::vector<std::string> args)>;
  HandoverListener(boost::asio::io_context& io, base::OwnedFd listener, OnArgs on_args);
  ~HandoverListener();
  HandoverListener(const HandoverListener&) = delete;
  HandoverListener& operator=(const HandoverListener&) = delete;

  struct State;  ///< shared with the connections still being answered

 private:
  std::shared_ptr<State> state_;
};

}  // namespace ormavel::host
