/*
 * Implements the answer-once rule of Responder and the base64 fallback for terminal output.
 */
#include "host/bridge.h"

#include "codec/base64.h"

namespace ormavel::host {

Responder::Responder(Settle settle) : state_(std::make_shared<State>()) {
  state_->settle = std::move(settle);
}

void Responder::resolve(Json value) const {
  // exchange returns the old flag, so of two racing answers just one sees false and calls settle.
  // A default-constructed Responder has no state and ignores both.
  if (state_ && !state_->done.exchange(true)) state_->settle(true, std::move(value));
}

void Responder::reject(std::string message) const {
  if (state_ && !state_->done.exchange(true)) state_->settle(false, Json(std::move(message)));
}

bool Responder::settled() const { return !state_ || state_->done.load(); }

void EventSink::send_output(std::string_view label, std::string_view, std::uint32_t id,
                            std::span<const std::uint8_t> bytes) {
  emit_to(label, "pty://output", Json{{"id", id}, {"data", codec::base64_encode(bytes)}});
}

}  // namespace ormavel::host
