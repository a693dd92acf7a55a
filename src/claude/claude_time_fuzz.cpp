// Time texts come from Claude Code's transcripts: outside bytes.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "claude/claude_time.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  (void)ormavel::claude::transcript_time_ms(text);
  (void)ormavel::claude::message_time_ms(text);
  return 0;
}
