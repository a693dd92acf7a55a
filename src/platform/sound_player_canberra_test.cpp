#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "base/testing/eventually.h"
#include "base/testing/temp_dir.h"
#include "platform/sound_player.h"
#include "platform/testing/file_probe.h"

namespace ormavel::platform {
namespace {

// ALSA's file plugin as the default device (a private ~/.asoundrc) keeps what libcanberra plays,
// so the test sees the sound's samples arrive without a sound card.
TEST(CanberraPlayer, PlaysTheFileThroughAlsa) {
  base::testing::TempDir home;
  const auto out = home / "out.raw";
  std::ofstream(home / ".asoundrc") << "pcm.!default {\n  type file\n  slave.pcm \"null\"\n  file \"" << out.string()
                                    << "\"\n  format \"raw\"\n}\n";
  const char* saved_home = std::getenv("HOME");
  const std::string old_home = saved_home ? saved_home : "";
  ::setenv("HOME", home.path().c_str(), 1);
  ::setenv("CANBERRA_DRIVER", "alsa", 1);

  const auto sound = std::filesystem::path(ORMAVEL_SOUNDS_DIR) / "Ormavel Done.wav";
  const std::string wav = testing::read_file(sound);
  const std::string samples = wav.substr(44);  // the generated files have the plain 44-byte header
  {
    auto player = make_sound_player();
    player->play(sound);
    base::testing::eventually([&] { return testing::read_file(out).size() >= samples.size(); });
  }
  const std::string played = testing::read_file(out);
  ASSERT_GE(played.size(), samples.size());
  EXPECT_EQ(played.substr(0, samples.size()), samples);

  ::unsetenv("CANBERRA_DRIVER");
  ::setenv("HOME", old_home.c_str(), 1);
}

}  // namespace
}  // namespace ormavel::platform
