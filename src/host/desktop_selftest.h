#pragma once
// A self-check for desktop tests. When ORMAVEL_SELFTEST_SCRIPT names a JS file, that file runs in
// the page as the body of an async function once the page has loaded; the program prints
// "[ormavel] selftest: <JSON of the result>" (or "[ormavel] selftest failed: <message>"), saves a
// PNG of the view to ORMAVEL_SELFTEST_SHOT when set, and ends with 0 on success, 1 on failure.
#include <webkit/webkit.h>

#include <functional>

namespace ormavel::host {

/// Does nothing unless the environment asks for a self-check; finish(code) ends the run.
void attach_selftest_from_environment(WebKitWebView* view, std::function<void(int)> finish);

}  // namespace ormavel::host
