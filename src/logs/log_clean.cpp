#include "logs/log_clean.h"

#include <array>
#include <bitset>

#include "codec/utf8.h"
#include "logs/control_filter.h"
#include "logs/utf8.h"

namespace ormavel::logs {
namespace {

constexpr std::size_t kMinBodyChars = 10;

/// Lines holding one of these are the redraws of status bars, hints and AI assistants' meters.
constexpr std::array<std::string_view, 16> kStatusTexts = {
    "Transcript", "automode", "auto mode", "Auto-update", "weekly", "thinking", "thought for", "tokens",
    "hook",       "ctrl+",    "Waiting\u2026", "Allowedbyauto", "Tip:", "GPU", "timeout", "shift+tab",
};

/// Finds the status texts in one pass: a text is compared only where its first two bytes stand.
class StatusTexts {
 public:
  StatusTexts() {
    for (const std::string_view text : kStatusTexts) starts_[pair(text[0], text[1])] = true;
  }
  [[nodiscard]] bool in(std::string_view body) const {
    for (std::size_t i = 0; i + 1 < body.size(); ++i) {
      if (!starts_[pair(body[i], body[i + 1])]) continue;
      const std::string_view rest = body.substr(i);
      for (const std::string_view text : kStatusTexts)
        if (rest.starts_with(text)) return true;
    }
    return false;
  }

 private:
  static std::size_t pair(char a, char b) {
    return static_cast<std::size_t>(static_cast<unsigned char>(a)) << 8 | static_cast<unsigned char>(b);
  }
  std::bitset<65536> starts_;
};

bool is_status_line(std::string_view body) {
  static const StatusTexts texts;
  return texts.in(body);
}

/// Only box lines (light horizontal and vertical, the four arcs) and spaces.
bool is_frame(std::string_view core) {
  for (std::size_t i = 0; i < core.size();) {
    const utf8::Char c = utf8::decode_at(core, i);
    const bool frame = c.cp == ' ' || c.cp == 0x2500 || c.cp == 0x2502 || (c.cp >= 0x256D && c.cp <= 0x2570);
    if (!frame) return false;
    i += c.size;
  }
  return true;
}

bool starts_with_spinner(std::string_view core) {
  if (core.empty()) return false;
  const char32_t c = utf8::decode_at(core, 0).cp;
  return c == 0x2722 || c == 0x2733 || c == 0x2736 || c == 0x273B || c == 0x273D || c == '*' || c == 0x00B7;
}

/// "Pondering…", "Running…": a capitalised word ending in "ing…".
bool is_activity_word(std::string_view core) {
  const std::size_t at = core.find("ing\u2026");
  if (at == std::string_view::npos) return false;
  std::size_t start = at;
  while (start > 0) {
    const char c = core[start - 1];
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) break;
    --start;
  }
  return start < at && core[start] >= 'A' && core[start] <= 'Z';
}

/// "3/10 · step": a step counter followed somewhere by a middle dot.
bool is_progress_counter(std::string_view core) {
  const std::string_view word = core.substr(0, core.find(' '));
  if (word.find('/') == std::string_view::npos) return false;
  for (const char c : word)
    if (c != '/' && (c < '0' || c > '9')) return false;
  return core.find("\u00B7") != std::string_view::npos;
}

}  // namespace

void DayCleaner::add(std::string_view bytes, std::string& out) {
  for (std::size_t nl = bytes.find('\n'); nl != std::string_view::npos; nl = bytes.find('\n')) {
    if (partial_.empty()) {
      clean_line(bytes.substr(0, nl), out);
    } else {
      partial_.append(bytes.substr(0, nl));
      clean_line(partial_, out);
      partial_.clear();
    }
    bytes.remove_prefix(nl + 1);
  }
  partial_.append(bytes);
}

void DayCleaner::finish(std::string& out) {
  clean_line(partial_, out);
  partial_.clear();
}

void DayCleaner::clean_line(std::string_view raw, std::string& out) {
  if (!codec::is_valid_utf8(raw)) {
    decoded_.clear();
    utf8::append_lossy(raw, decoded_);
    raw = decoded_;
  }
  strip_controls(raw, filtered_);
  const std::string_view line = filtered_;

  // The page's time stamp "[HH:MM:SS] "; only the byte positions are checked.
  std::string_view stamp;
  std::string_view body = line;
  if (line.size() > 10 && line[0] == '[' && line[3] == ':' && line[6] == ':' && line[9] == ']') {
    stamp = line.substr(1, 5);
    body = line.substr(line[10] == ' ' ? 11 : 10);
  }
  body = utf8::trim_end(body);
  if (!utf8::has_at_least(body, kMinBodyChars)) return;
  // Hashed before the other checks, so that the table's memory loads while they run.
  const SeenLines::Key key = SeenLines::key(body);
  seen_.prefetch(key);
  if (is_status_line(body)) return;
  const std::string_view core = codec::trim_white_space(body);
  if (is_frame(core) || starts_with_spinner(core) || is_activity_word(core) || is_progress_counter(core)) return;
  if (seen_.seen_before(key)) return;
  emit(stamp, body, out);
}

void DayCleaner::emit(std::string_view stamp, std::string_view body, std::string& out) {
  if (!wrote_) out += lead_;
  if (!stamp.empty() && stamp != last_stamp_) {
    if (wrote_) out += '\n';
    out += '[';
    out += stamp;
    out += "]\n";
    last_stamp_ = stamp;
  }
  out += body;
  out += '\n';
  wrote_ = true;
}

std::string clean_day(std::string_view text) {
  DayCleaner cleaner;
  std::string out;
  cleaner.add(text, out);
  cleaner.finish(out);
  return out;
}

}  // namespace ormavel::logs
