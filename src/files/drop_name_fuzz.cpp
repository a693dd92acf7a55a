// Dropped files' names come from the page: every byte string must give one safe file name.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "codec/utf8.h"
#include "files/drop_names.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::string clean = ormavel::files::clean_drop_name(text);
  const std::string name = ormavel::files::drop_file_name("1760000000123-2-", clean);
  if (clean.empty() || clean.find('/') != std::string::npos || clean == "." || clean == ".." || name.size() > 255 ||
      !ormavel::codec::is_valid_utf8(name))
    std::abort();
  return 0;
}
