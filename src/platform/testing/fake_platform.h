/*
 * Lets a test hand the core objects that touch nothing on the desktop and read afterwards what was
 * asked of them. Calls are kept in public members in the order they came, and answers are set
 * there beforehand. Only the sleep inhibitor locks its record; the others expect calls and checks
 * not to overlap.
 */
#pragma once
// Stand-ins for the platform stand-ins: they record what the core asks of them.
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/badge.h"
#include "platform/font_catalog.h"
#include "platform/input_source.h"
#include "platform/opener.h"
#include "platform/sleep_inhibitor.h"
#include "platform/sound_player.h"

namespace ormavel::platform::testing {

class FakeOpener : public Opener {
 public:
  std::vector<std::string> opened;
  std::optional<std::string> failure;  ///< returned instead of opening when set

  std::optional<std::string> open(std::string_view target) override {
    // A refused target is not recorded, and the failure stays set for later calls until the test
    // clears it.
    if (failure) return failure;
    opened.emplace_back(target);
    return std::nullopt;
  }
};

class FakeInputSource : public InputSource {
 public:
  int switches = 0;
  void select_ascii() override { ++switches; }
};

class FakeFontCatalog : public FontCatalog {
 public:
  std::vector<std::string> names;
  std::vector<std::string> monospace_family_names() override { return names; }
};

class FakeSleepInhibitor : public SleepInhibitor {
 public:
  std::vector<std::string> calls;  ///< "hold" and "release" in order
  // Guards calls; a test that reads them while another thread may still hold or release has to
  // lock it too.
  std::mutex mutex;

  void hold() override {
    std::lock_guard lock(mutex);
    calls.emplace_back("hold");
  }
  void release() override {
    std::lock_guard lock(mutex);
    calls.emplace_back("release");
  }
};

class FakeLauncherBadge : public LauncherBadge {
 public:
  std::vector<std::uint64_t> shown;
  void show(std::uint64_t total) override { shown.push_back(total); }
};

class FakeSoundPlayer : public SoundPlayer {
 public:
  std::vector<std::filesystem::path> played;
  void play(const std::filesystem::path& file) override { played.push_back(file); }
};

}  // namespace ormavel::platform::testing
