#pragma once
#include <cstddef>
#include <string>

#include "platform/desktop_notifier.h"

namespace ormavel::platform {

/// Bytes of the title and of the body a notice carries at most; text past them ends in "…". A
/// program's notice is outside text, and a server shows only a few lines anyway.
inline constexpr std::size_t kNoticeTitleBytes = 1024;
inline constexpr std::size_t kNoticeBodyBytes = 4096;

/// The title the server is given: valid UTF-8, cut to its bound.
[[nodiscard]] std::string notice_title(const DesktopNotice& notice);

/// The body the server is given: the subtitle as its first line, then the body, cut to its bound;
/// escaped when the server reads markup (after the cut, so no escape is cut in two), so terminal
/// output can put no link or image into a notice.
[[nodiscard]] std::string notice_body(const DesktopNotice& notice, bool server_reads_markup);

}  // namespace ormavel::platform
