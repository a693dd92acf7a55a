#pragma once
// Window sizes and states kept across runs, per window label, in one JSON file of the data folder.
#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace ormavel::host {

struct WindowGeometry {
  int width = 0;
  int height = 0;
  bool maximized = false;
  bool fullscreen = false;
};

class WindowStateFile {
 public:
  explicit WindowStateFile(std::filesystem::path file);

  /// The stored state of a window; none for an unknown label or an unreadable file.
  [[nodiscard]] std::optional<WindowGeometry> get(const std::string& label) const;
  /// Stores a window's state and writes the whole file (through a temporary file and a rename).
  void put(const std::string& label, const WindowGeometry& geometry);

  /// ".window-state.json" in the data folder.
  static std::filesystem::path default_file();

 private:
  std::filesystem::path file_;
  std::map<std::string, WindowGeometry> states_;
};

}  // namespace ormavel::host
