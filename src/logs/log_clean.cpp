#include "logs/log_clean.h"

#include "codec/utf8.h"
#include "logs/byte_set.h"
#include "logs/control_filter.h"
#include "logs/utf8.h"

namespace ormavel::logs {
namespace {

constexpr std::size_t kMinBodyChars = 10;
/// Enough lines for their table slots to arrive from memory before the first is looked up.
constexpr std::size_t kWaitingLines = 16;

/// Lines holding one of these are the redraws of status bars, hints and AI assistants' meters.
/// Each text is looked for only where its anchor stands, a byte of it that is rare in terminal
/// output, so most of a line is passed over 16 bytes at a time.
struct StatusText {
  std::string_view text;
  char anchor;
};
constexpr StatusText kStatusTexts[] = {
    {"Transcript", 'T'}, {"automode", 'm'},     {"auto mode", 'm'},       {"Auto-update", 'A'},
    {"weekly", 'k'},     {"thinking", 'k'},     {"thought for", 'g'},     {"tokens", 'k'},
    {"hook", 'k'},       {"ctrl+", '+'},        {"Waiting\u2026", 'W'}, {"Allowedbyauto", 'A'},
    {"Tip:", 'T'},       {"GPU", 'G'},          {"timeout", 'm'},         {"shift+tab", '+'},
};
constexpr ByteSet kAnchors = [] {
  ByteSet anchors;
  for (const StatusText& status : kStatusTexts) anchors.add(status.anchor);
  return anchors;
}();

bool is_status_line(std::string_view body) {
  for (std::size_t at = kAnchors.find(body); at < body.size(); at = kAnchors.find(body, at + 1)) {
    for (const StatusText& status : kStatusTexts) {
      if (status.anchor != body[at]) continue;
      const std::size_t offset = status.text.find(status.anchor);
      if (at >= offset && body.substr(at - offset).starts_with(status.text)) return true;
    }
  }
  return false;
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
  // Found by its rare ellipsis first: searching for the "i" would stop at every one.
  std::size_t at = core.find("\u2026");
  while (at != std::string_view::npos && !core.substr(0, at).ends_with("ing")) at = core.find("\u2026", at + 1);
  if (at == std::string_view::npos) return false;
  at -= 3;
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
  const std::size_t first = bytes.find('\n');
  if (first == std::string_view::npos) {
    partial_.append(bytes);
    return;
  }
  partial_.append(bytes.substr(0, first));
  clean_line(partial_, false, out);
  // The whole lines in between are checked for UTF-8 at once: they are all well-formed when
  // their run is, since a newline never splits a character.
  const std::size_t last = bytes.rfind('\n');
  std::string_view lines = bytes.substr(first + 1, last - first);
  const bool well_formed = codec::is_valid_utf8(lines);
  for (std::size_t nl = lines.find('\n'); nl != std::string_view::npos; nl = lines.find('\n')) {
    clean_line(lines.substr(0, nl), well_formed, out);
    lines.remove_prefix(nl + 1);
  }
  partial_.assign(bytes.substr(last + 1));
  settle(out);
}

void DayCleaner::finish(std::string& out) {
  clean_line(partial_, false, out);
  partial_.clear();
  settle(out);
}

void DayCleaner::clean_line(std::string_view raw, bool well_formed, std::string& out) {
  if (!well_formed && !codec::is_valid_utf8(raw)) {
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
  waiting_.push_back({key, stamp.size(), body.size()});
  waiting_text_.append(stamp).append(body);
  if (waiting_.size() == kWaitingLines) settle(out);
}

void DayCleaner::settle(std::string& out) {
  std::string_view text = waiting_text_;
  for (const Waiting& line : waiting_) {
    const std::string_view stamp = text.substr(0, line.stamp_size);
    const std::string_view body = text.substr(line.stamp_size, line.body_size);
    text.remove_prefix(line.stamp_size + line.body_size);
    if (!seen_.seen_before(line.key)) emit(stamp, body, out);
  }
  waiting_.clear();
  waiting_text_.clear();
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
