/*
 * Keeps window sizes and states in memory and mirrors them to one JSON file. The constructor loads
 * the file once, lookups read only the map, and each accepted change rewrites the whole file from
 * the map. Entries dropped while loading therefore vanish from the file at the next write.
 */
#include "host/window_state.h"

#include <fstream>

#include <nlohmann/json.hpp>

#include "host/app_paths.h"

namespace ormavel::host {
namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {
// Sizes outside this range are not a window anyone meant to keep.
constexpr int kMinSide = 200;
constexpr int kMaxSide = 16384;

// Width and height are required integers within the limits, so "x" or 99999 rejects the entry; a
// missing flag counts as false.
std::optional<WindowGeometry> read_geometry(const Json& j) {
  if (!j.is_object()) return std::nullopt;
  WindowGeometry g;
  const auto width = j.find("width");
  const auto height = j.find("height");
  if (width == j.end() || height == j.end() || !width->is_number_integer() || !height->is_number_integer())
    return std::nullopt;
  g.width = width->get<int>();
  g.height = height->get<int>();
  if (g.width < kMinSide || g.height < kMinSide || g.width > kMaxSide || g.height > kMaxSide) return std::nullopt;
  g.maximized = j.value("maximized", false);
  g.fullscreen = j.value("fullscreen", false);
  return g;
}
}  // namespace

WindowStateFile::WindowStateFile(fs::path file) : file_(std::move(file)) {
  std::ifstream in(file_);
  if (!in) return;
  // Without exceptions, a syntax error gives a discarded value, which is no object and so leaves
  // the map empty.
  const Json all = Json::parse(in, nullptr, /*allow_exceptions=*/false);
  if (!all.is_object()) return;
  for (const auto& [label, value] : all.items())
    if (auto geometry = read_geometry(value)) states_[label] = *geometry;
}

std::optional<WindowGeometry> WindowStateFile::get(const std::string& label) const {
  auto it = states_.find(label);
  return it == states_.end() ? std::nullopt : std::optional(it->second);
}

void WindowStateFile::put(const std::string& label, const WindowGeometry& geometry) {
  // Too small a size changes nothing, so an earlier entry for the label stays.
  if (geometry.width < kMinSide || geometry.height < kMinSide) return;
  states_[label] = geometry;
  Json all = Json::object();
  for (const auto& [name, g] : states_)
    all[name] = {{"width", g.width}, {"height", g.height}, {"maximized", g.maximized}, {"fullscreen", g.fullscreen}};
  // A sibling of the target, so the rename stays within one file system.
  const fs::path temp = file_.string() + ".tmp";
  {
    // The inner block closes the stream, and so writes out its buffer, before the rename.
    std::ofstream out(temp, std::ios::trunc);
    if (!(out << all.dump(2) << '\n')) return;
  }
  std::error_code ec;
  // With an error code the rename does not throw; if it fails, the map still holds the new state
  // for this run.
  fs::rename(temp, file_, ec);
}

fs::path WindowStateFile::default_file() { return app_data_dir() / ".window-state.json"; }

}  // namespace ormavel::host
