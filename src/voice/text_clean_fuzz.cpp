// Any bytes from the recogniser: cleaning never crashes and never makes the text longer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "voice/text_clean.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::string once = ormavel::voice::audio::clean_text(text);
  if (once.size() > text.size()) std::abort();
  (void)ormavel::voice::audio::is_valid_utf8(text);
  return 0;
}
