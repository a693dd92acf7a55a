// The monospaced font listing of the settings page on this machine's installed fonts: the
// first scan of a new catalog (every face opened and measured) and a later one (measurements
// kept, configuration still up to date).
#include <chrono>
#include <cstdio>

#include "platform/font_catalog_linux.h"
#include "shell/monospace_fonts.h"

namespace {

double scan_ms(ormavel::platform::FontCatalog& catalog, std::size_t& families) {
  const auto start = std::chrono::steady_clock::now();
  families = ormavel::shell::monospace_fonts(catalog).size();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main() {
  ormavel::platform::FontconfigCatalog catalog;
  std::size_t families = 0;
  const double first = scan_ms(catalog, families);
  double later = 0;
  constexpr int kRepeats = 20;
  for (int i = 0; i < kRepeats; ++i) later += scan_ms(catalog, families);
  std::printf("monospaced families: %zu\nfirst scan: %.1f ms\nlater scans: %.2f ms each (mean of %d)\n", families,
              first, later / kRepeats, kRepeats);
}
