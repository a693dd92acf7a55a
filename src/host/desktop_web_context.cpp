/*
 * Serves the page and the user's files to WebKit under the application's own scheme, and opens the
 * session that stores the page's data. The constructor registers serve_asset with the address of
 * sources_, so the object has to outlive the requests WebKit hands to it. Each request is looked
 * up by its path prefix, either among the user's files or in the asset store, and ends in a body
 * or a 404.
 */
#include "host/desktop_web_context.h"

#include "host/app_identity.h"
#include "host/app_paths.h"
#include "host/scoped_files.h"

namespace ormavel::host {
namespace {

const std::string& scheme() {
  static const std::string s(kPageScheme);
  return s;
}

void respond_not_found(WebKitURISchemeRequest* request) {
  auto stream = adopt(g_memory_input_stream_new());
  auto response = adopt(webkit_uri_scheme_response_new(stream.get(), 0));
  webkit_uri_scheme_response_set_status(response.get(), 404, "Not Found");
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

void serve_asset(WebKitURISchemeRequest* request, gpointer data) {
  const auto& sources = *static_cast<const DesktopWebContext::Sources*>(data);
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  // A missing method counts as GET; any other method is answered like a missing file.
  if (method && g_strcmp0(method, "GET") != 0) return respond_not_found(request);

  const char* raw_path = webkit_uri_scheme_request_get_path(request);
  const std::string_view path = raw_path ? raw_path : "";
  auto asset =
      path.starts_with(kFilesPrefix) ? find_scoped_file(path, sources.files) : sources.assets->find(path);
  if (!asset) return respond_not_found(request);

  // Read before the move below, which may leave the asset's body empty.
  const auto size = static_cast<gint64>(asset->body.size());
  auto* body = new std::string(std::move(asset->body));
  // The bytes borrow the string's memory instead of copying it; the string is deleted with their
  // last reference, so the stream can be read after this function has returned.
  auto bytes = g_bytes_new_with_free_func(body->data(), body->size(),
                                          [](gpointer p) { delete static_cast<std::string*>(p); }, body);
  auto stream = adopt(g_memory_input_stream_new_from_bytes(bytes));
  g_bytes_unref(bytes);
  auto response = adopt(webkit_uri_scheme_response_new(stream.get(), size));
  // WebKit wants the bare media type; every text asset is UTF-8, which is the default for modules.
  const std::string& mime = asset->mime_type;
  // "text/html; charset=utf-8" becomes "text/html"; without a semicolon find gives npos and the
  // whole type is kept.
  webkit_uri_scheme_response_set_content_type(response.get(), mime.substr(0, mime.find(';')).c_str());
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

}  // namespace

DesktopWebContext::DesktopWebContext(const AssetStore& assets, std::filesystem::path files)
    : sources_{&assets, std::move(files)} {
  WebKitWebContext* ctx = context();
  webkit_web_context_register_uri_scheme(ctx, scheme().c_str(), serve_asset, &sources_, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(ctx);
  // Secure, so that the page runs in a secure context. Its module scripts and fetches stay on
  // its own origin, so the scheme needs no CORS.
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme().c_str());

  const auto dir = app_data_dir() / "webview";
  session_ = adopt(webkit_network_session_new(dir.c_str(), (dir / "cache").c_str()));
}

std::string DesktopWebContext::page_url() { return scheme() + "://app/index.html"; }

bool is_page_url(const char* uri) {
  // GLib gives the scheme in lower case, or null when the text has none, so both a null uri and a
  // malformed one count as foreign.
  const char* s = uri ? g_uri_peek_scheme(uri) : nullptr;
  return s && scheme() == s;
}

}  // namespace ormavel::host
