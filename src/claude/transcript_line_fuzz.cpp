// Transcript lines, the message tags inside them and session files are Claude Code's: outside bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "claude/cross_message.h"
#include "claude/session_file.h"
#include "claude/transcript.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  (void)ormavel::claude::conversation_time(text);
  (void)ormavel::claude::cross_message_of(text, "receiver");
  (void)ormavel::claude::parse_cross_message(text);
  (void)ormavel::claude::attr(text, "from");
  (void)ormavel::claude::read_session_file(text);
  return 0;
}
