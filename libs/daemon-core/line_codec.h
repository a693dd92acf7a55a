#pragma once
// One message <-> one line: compact JSON with "type" first, ended by a line feed.
#include <string>
#include <string_view>

#include "daemon-core/messages.h"
#include "daemon-core/outcome.h"

namespace ormavel::daemon_core {

/// The message's line, or "組み立てに失敗: ..." when the JSON writer refuses it (text that is not UTF-8).
[[nodiscard]] Outcome<std::string> encode_line(const Request& request);
[[nodiscard]] Outcome<std::string> encode_line(const Event& event);

/// How much of the reader's description a failure repeats: a bad line may be megabytes long, and
/// the reader quotes what it read last.
inline constexpr std::size_t kFailureDescriptionChars = 300;

/// "読み取りに失敗: " and the description, cut after kFailureDescriptionChars characters with "…";
/// bytes that are not UTF-8 become U+FFFD, so the failure can always be sent as an "error".
[[nodiscard]] std::string read_failure(std::string_view description);

/// Reads one line as a Request or an Event, or gives "読み取りに失敗: ..." naming the fault.
/// Accepts the object form in any key order and the array form (tag, then the fields in order);
/// rejects duplicate keys, wrong types, integers out of range and anything after the value.
template <class Message>
[[nodiscard]] Outcome<Message> decode_line(std::string_view line);

extern template Outcome<Request> decode_line<Request>(std::string_view);
extern template Outcome<Event> decode_line<Event>(std::string_view);

}  // namespace ormavel::daemon_core
