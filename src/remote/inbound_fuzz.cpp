// A phone's opened text is outside input: every byte string must be read without a crash.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "remote/inbound.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  (void)ormavel::remote::inbound::read(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
