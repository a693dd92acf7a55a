/*
 * Finds the download folder from the environment and user-dirs.dirs, and creates it if needed.
 * download_dir reads the file and parse_download_dir keeps the last line that parse_line accepts.
 * An unreadable file or one without an accepted line leaves Downloads under HOME, and a malformed
 * line is skipped without clearing an earlier match.
 */
#include "logs/download_dir.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace ormavel::logs {
namespace fs = std::filesystem;
namespace {

std::string_view skip_blanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  return s;
}

// Leaves s untouched on a mismatch, so parse_line can try $HOME and still examine the whole value
// when it is absent.
bool consume(std::string_view& s, std::string_view prefix) {
  if (!s.starts_with(prefix)) return false;
  s.remove_prefix(prefix.size());
  return true;
}

/// One line of the form XDG_DOWNLOAD_DIR="$HOME/x" or XDG_DOWNLOAD_DIR="/x".
std::optional<fs::path> parse_line(std::string_view line, const fs::path& home) {
  line = skip_blanks(line);
  if (!consume(line, "XDG_DOWNLOAD_DIR")) return std::nullopt;
  line = skip_blanks(line);
  if (!consume(line, "=")) return std::nullopt;
  line = skip_blanks(line);
  if (!consume(line, "\"")) return std::nullopt;
  const auto close = line.rfind('"');
  if (close == std::string_view::npos) return std::nullopt;
  std::string_view value = line.substr(0, close);
  const bool relative = consume(value, "$HOME");
  if (relative && !value.empty() && value.front() != '/') return std::nullopt;  // $HOMEX is not $HOME
  if (!relative && !value.starts_with('/')) return std::nullopt;
  while (value.size() > 1 && value.back() == '/') value.remove_suffix(1);
  if (!relative) return fs::path(value);
  while (value.starts_with('/')) value.remove_prefix(1);
  // Leading slashes are gone by now because joining home with an absolute path would discard home.
  // "$HOME/" ends up empty here and means home itself.
  return value.empty() ? home : home / value;
}

}  // namespace

std::optional<fs::path> parse_download_dir(std::string_view user_dirs, const fs::path& home) {
  std::optional<fs::path> found;
  while (!user_dirs.empty()) {
    const auto nl = user_dirs.find('\n');
    // The file is sourced by the shell, so a later assignment wins.
    if (auto dir = parse_line(user_dirs.substr(0, nl), home)) found = std::move(dir);
    // A last line without a newline needs its own case: npos + 1 wraps to 0, which would remove
    // nothing and loop forever.
    user_dirs.remove_prefix(nl == std::string_view::npos ? user_dirs.size() : nl + 1);
  }
  return found;
}

Outcome<fs::path> download_dir() {
  const char* home_env = std::getenv("HOME");
  if (!home_env || *home_env != '/') return Outcome<fs::path>::fail("HOME が設定されていません");
  const fs::path home(home_env);
  const char* config_env = std::getenv("XDG_CONFIG_HOME");
  // A relative XDG_CONFIG_HOME is ignored just like an unset one, so the result never depends on
  // the working directory.
  const fs::path config = config_env && *config_env == '/' ? fs::path(config_env) : home / ".config";
  fs::path dir = home / "Downloads";
  if (std::ifstream file(config / "user-dirs.dirs"); file) {
    std::ostringstream text;
    text << file.rdbuf();
    if (auto chosen = parse_download_dir(text.str(), home)) dir = std::move(*chosen);
  }
  // A fresh account or a server may have none yet; an export makes it as a file manager would.
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) return Outcome<fs::path>::fail(dir.string() + ": " + ec.message());
  return dir;
}

}  // namespace ormavel::logs
