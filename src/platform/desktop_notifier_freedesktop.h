#pragma once
#include <string>

#include "platform/desktop_notifier.h"

namespace ormavel::platform {

/// The body the server is given: the subtitle as its first line, then the body; escaped when the
/// server reads markup, so terminal output can put no link or image into a notice.
[[nodiscard]] std::string notice_body(const DesktopNotice& notice, bool server_reads_markup);

}  // namespace ormavel::platform
