#include "pty/pty_events.h"

namespace ormavel::pty {

host::Json encoded_output_payload(std::uint32_t id, const std::string& data_base64) {
  return {{"id", id}, {"data", data_base64}};
}

host::Json exit_payload(std::uint32_t id) { return {{"id", id}}; }

}  // namespace ormavel::pty
