#include "host/window_renderer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "base/testing/temp_dir.h"

namespace ormavel::host {
namespace {

namespace fs = std::filesystem;

TEST(WindowRenderer, CairoOnlyWithoutAGpuAndWithoutTheUsersChoice) {
  const base::testing::TempDir dir;
  // A /dev/dri stand-in holding NODE (none for an empty folder) with the given permissions.
  const auto dri = [&](const char* name, const char* node, fs::perms perms = fs::perms::owner_read | fs::perms::owner_write) {
    fs::create_directories(dir / name);
    if (node != nullptr) {
      std::ofstream(dir / name / node).put('\0');
      fs::permissions(dir / name / node, perms);
    }
    return dir / name;
  };
  const std::optional<std::string> cairo = "cairo", gtk_choice;
  // Root opens any node, so a node closed to others still counts as a GPU then.
  const auto locked = ::geteuid() == 0 ? gtk_choice : cairo;
  struct Case {
    const char* chosen;
    fs::path dri;
    std::optional<std::string> renderer;
  };
  for (const Case& c : std::initializer_list<Case>{
           {nullptr, dir / "missing", cairo},  // no /dev/dri at all: Xvfb, a container, a VM
           {nullptr, dri("empty", nullptr), cairo},
           {nullptr, dri("card-only", "card0"), cairo},  // a display card but no render node
           {nullptr, dri("gpu", "renderD128"), gtk_choice},
           {nullptr, dri("locked", "renderD129", fs::perms::none), locked},
           {"", dir / "missing", cairo},  // set but empty counts as unset
           {"gl", dir / "missing", gtk_choice},  // the user's choice wins either way
           {"cairo", dir / "gpu", gtk_choice},
       }) {
    EXPECT_EQ(window_renderer(c.chosen, c.dri), c.renderer) << (c.chosen ? c.chosen : "(unset)") << ' ' << c.dri;
  }
}

}  // namespace
}  // namespace ormavel::host
