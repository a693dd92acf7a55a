// Feeds arbitrary bytes through the connection reader and the message decoder of both sides.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "daemon-core/line_codec.h"
#include "daemon-core/line_splitter.h"

using namespace ormavel::daemon_core;

namespace {

template <class Message>
void round_trip(const std::string& line) {
  const auto decoded = decode_line<Message>(line);
  if (!decoded.ok()) return;
  // Whatever was read must write out and read back as the same message.
  const auto encoded = encode_line(decoded.value());
  if (!encoded.ok()) __builtin_trap();
  const auto again = decode_line<Message>(encoded.value());
  if (!again.ok() || !(again.value() == decoded.value())) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  LineSplitter splitter;
  std::string line;
  // Uneven pieces, so lines straddle feeds.
  for (std::size_t at = 0, step = 1; at < bytes.size(); at += step, step = step * 2 % 61 + 1) {
    splitter.feed(bytes.substr(at, step));
    LineSplitter::Status status;
    while ((status = splitter.next(line)) == LineSplitter::Status::line) {
      round_trip<Request>(line);
      round_trip<Event>(line);
    }
    if (status != LineSplitter::Status::need_more) return 0;  // the reader ends the connection
  }
  if (splitter.finish(line) == LineSplitter::Status::line) {
    round_trip<Request>(line);
    round_trip<Event>(line);
  }
  return 0;
}
