#pragma once
// What every desktop window shares: the page served under the application's own scheme and
// one persistent storage folder, so the page's settings survive a restart.
#include <webkit/webkit.h>

#include <filesystem>
#include <string>

#include "host/asset_store.h"
#include "host/desktop_gobject.h"

namespace ormavel::host {

class DesktopWebContext {
 public:
  /// Registers the page scheme on WebKit's default context; once per process. The page's own
  /// files come from assets, the user's files from inside the folder files.
  DesktopWebContext(const AssetStore& assets, std::filesystem::path files);
  DesktopWebContext(const DesktopWebContext&) = delete;
  DesktopWebContext& operator=(const DesktopWebContext&) = delete;

  [[nodiscard]] WebKitWebContext* context() const { return webkit_web_context_get_default(); }
  [[nodiscard]] WebKitNetworkSession* session() const { return session_.get(); }
  /// The address every window loads.
  [[nodiscard]] static std::string page_url();

  /// What the scheme serves.
  struct Sources {
    const AssetStore* assets;
    std::filesystem::path files;
  };

 private:
  Sources sources_;  // what the scheme serves; registered by address
  GRef<WebKitNetworkSession> session_;
};

/// True when uri is one of the application's own pages (its scheme is the page scheme).
[[nodiscard]] bool is_page_url(const char* uri);

}  // namespace ormavel::host
