/*
 * Writes states through one object and reads them back through a second on the same path, then
 * feeds damaged files to the constructor.
 */
#include "host/window_state.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

namespace ormavel::host {
namespace {

namespace fs = std::filesystem;

TEST(WindowState, KeepsEachWindowsStateAcrossRuns) {
  // The process id keeps test processes running at the same time out of each other's folder.
  const fs::path dir = fs::temp_directory_path() / ("winstate-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path file = dir / ".window-state.json";
  {
    WindowStateFile states(file);
    EXPECT_FALSE(states.get("main"));
    states.put("main", {1200, 800, false, false});
    states.put("w2", {640, 480, true, false});
    states.put("w3", {10, 10, false, false});  // not a size to keep
  }
  // A new object has only the file to go by, so this checks what was written.
  WindowStateFile again(file);
  ASSERT_TRUE(again.get("main"));
  EXPECT_EQ(again.get("main")->width, 1200);
  EXPECT_TRUE(again.get("w2")->maximized);
  EXPECT_FALSE(again.get("w3"));
  EXPECT_FALSE(fs::exists(dir / ".window-state.json.tmp"));

  // A damaged file or entry is ignored, never fatal.
  for (const char* text : {"{", "[]", R"({"main":{"width":"x","height":5}})", R"({"main":{"width":99999,"height":500}})"}) {
    // The temporary stream closes at the end of this statement, so the text is in the file before
    // it is read.
    std::ofstream(file) << text;
    EXPECT_FALSE(WindowStateFile(file).get("main")) << text;
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace ormavel::host
