#pragma once
// What every desktop window shares: the page served under the application's own scheme and
// one persistent storage folder, so the page's settings survive a restart.
#include <webkit/webkit.h>

#include <string>

#include "host/asset_store.h"
#include "host/desktop_gobject.h"

namespace ormavel::host {

class DesktopWebContext {
 public:
  /// Registers the page scheme on WebKit's default context; once per process.
  explicit DesktopWebContext(const AssetStore& assets);

  [[nodiscard]] WebKitWebContext* context() const { return webkit_web_context_get_default(); }
  [[nodiscard]] WebKitNetworkSession* session() const { return session_.get(); }
  /// The address every window loads.
  [[nodiscard]] static std::string page_url();

 private:
  GRef<WebKitNetworkSession> session_;
};

/// True when uri is one of the application's own pages (its scheme is the page scheme).
[[nodiscard]] bool is_page_url(const char* uri);

}  // namespace ormavel::host
