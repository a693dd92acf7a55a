// Any bytes a log file may hold: cleaning never fails, gives well-formed text without
// control characters, and gives the same text however the bytes are split.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "codec/utf8.h"
#include "logs/log_clean.h"
#include "logs/utf8.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace ormavel::logs;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::string whole = clean_day(utf8::lossy(bytes));

  DayCleaner cleaner;
  std::string pieces;
  const std::size_t cut = size == 0 ? 0 : data[0] % size;
  cleaner.add(bytes.substr(0, cut), pieces);
  cleaner.add(bytes.substr(cut), pieces);
  cleaner.finish(pieces);

  if (pieces != whole || !ormavel::codec::is_valid_utf8(whole)) std::abort();
  for (const char c : whole)
    if (static_cast<unsigned char>(c) < 0x20 && c != '\n' && c != '\t') std::abort();
  return 0;
}
