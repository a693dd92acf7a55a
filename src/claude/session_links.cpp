/*
 * Joins three sources into one picture: session files, the process table and transcripts. A
 * session counts as live if its pid is in the table and runs the expected command; walking up its
 * parents then ties it to a pane. Messages come from a cache that the caller passes in and must
 * keep between calls, since it remembers how far each transcript was read. Each collection also
 * drops cache entries of sessions no longer live, then merges repeated messages and sorts the rest
 * by time.
 */
#include "claude/session_links.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <system_error>

#include "base/owned_fd.h"
#include "claude/claude_paths.h"
#include "claude/transcript.h"
#include "pty/proc.h"

namespace ormavel::claude {
namespace fs = std::filesystem;
namespace {

constexpr int kParentSteps = 64;
constexpr std::size_t kReadChunk = 8192;

std::optional<std::string> read_whole(const fs::path& path) {
  const base::OwnedFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd) return std::nullopt;
  std::string text;
  std::array<char, kReadChunk> chunk;
  for (;;) {
    const ssize_t got = ::read(fd.get(), chunk.data(), chunk.size());
    // A read error discards the part already read, so a truncated text is not taken for the whole
    // file.
    if (got < 0) return std::nullopt;
    if (got == 0) return text;
    text.append(chunk.data(), static_cast<std::size_t>(got));
  }
}

std::vector<ClaudeSession> read_sessions(const fs::path& claude) {
  std::vector<ClaudeSession> sessions;
  std::error_code error;
  for (fs::directory_iterator it(claude / "sessions", error), end; !error && it != end; it.increment(error)) {
    if (it->path().extension() != ".json") continue;
    const auto text = read_whole(it->path());
    if (!text) continue;
    if (auto session = read_session_file(*text)) sessions.push_back(std::move(*session));
  }
  return sessions;
}

}  // namespace

ProcessView read_process_view() {
  // The parent map is a snapshot taken now, but a command line is read only when asked for, and by
  // then the process may be gone.
  return {proc::parent_pid_map(proc::all_pids()), [](pid_t pid) { return proc::command_line(pid); }};
}

bool is_claude_command(std::string_view command_line) {
  const std::size_t start = command_line.find_first_not_of(" \t\n\v\f\r");
  if (start == std::string_view::npos) return false;
  std::string_view first = command_line.substr(start);
  first = first.substr(0, first.find_first_of(" \t\n\v\f\r"));
  // Comparing the end with the slash included accepts "/usr/local/bin/claude" and refuses
  // "/bin/claude-code". Only the first word counts, so "sh -c claude" is refused too.
  return first == "claude" || first.ends_with("/claude") || first.ends_with("/claude.js");
}

std::optional<std::uint32_t> pane_of(pid_t pid, const std::unordered_map<pid_t, pid_t>& parents,
                                     const std::unordered_map<pid_t, std::uint32_t>& shells) {
  for (int step = 0; step < kParentSteps; ++step) {
    // Looked up before the parent, so a pid that is itself a pane's shell gives that pane.
    if (const auto shell = shells.find(pid); shell != shells.end()) return shell->second;
    const auto parent = parents.find(pid);
    // Parents 0 and 1 end the walk, as no pane's shell lies above them. The step limit ends it if
    // the map holds a loop.
    if (parent == parents.end() || parent->second == 0 || parent->second == 1) return std::nullopt;
    pid = parent->second;
  }
  return std::nullopt;
}

bool TranscriptScans::read_new_lines(FileScan& scan, const std::string& receiver) {
  const base::OwnedFd fd(::open(scan.path->c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd) return false;
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) {
    // Messages and offset are reset together: keeping the messages while reading from 0 would add
    // them a second time.
    if (scan.offset != 0) scan = FileScan{{}, scan.path, 0};
    return true;
  }
  const auto size = static_cast<std::uint64_t>(info.st_size);
  // A transcript shorter than what was read was replaced or cut: read it again from the start.
  if (size < scan.offset) scan = FileScan{{}, scan.path, 0};
  // Nothing new was added, so the messages already held stand as they are.
  if (size == scan.offset || ::lseek(fd.get(), static_cast<off_t>(scan.offset), SEEK_SET) < 0) return true;
  std::string pending;
  std::array<char, kReadChunk> chunk;
  for (;;) {
    const ssize_t got = ::read(fd.get(), chunk.data(), chunk.size());
    // End of file and a read error both stop here. Lines finished so far are already counted in
    // offset, so the next call resumes after them.
    if (got <= 0) return true;
    pending.append(chunk.data(), static_cast<std::size_t>(got));
    std::size_t consumed = 0;
    for (std::size_t newline; (newline = pending.find('\n', consumed)) != std::string::npos;) {
      const std::string_view line(pending.data() + consumed, newline - consumed);
      // A whole line that is not UTF-8 is passed over (it holds no message we can read), so it
      // cannot hide the lines after it.
      if (auto message = cross_message_of(line, receiver)) scan.messages.push_back(std::move(*message));
      // Only whole lines move the offset, the 1 being the newline. After reading "abc\nde" it has
      // grown by 4, and "de" is read again by the next call, once its line may be complete.
      scan.offset += line.size() + 1;
      consumed = newline + 1;
    }
    pending.erase(0, consumed);
  }
}

std::vector<ClaudeMessage> TranscriptScans::messages_of(const ClaudeSession& session, const fs::path& claude) {
  const std::lock_guard lock(mutex_);
  // Creates an empty scan on first sight of a session. If no transcript is found, path stays empty
  // and the search is repeated on the next call.
  FileScan& scan = scans_[session.session_id];
  if (!scan.path) {
    const auto project = claude_project_name(session.cwd);
    scan.path = find_transcript(claude, project ? std::vector{*project} : std::vector<std::string>{}, session.session_id);
    if (!scan.path) return {};
  }
  // A failed open returns no messages for this call but leaves the scan as it was, so a later call
  // can carry on from the same offset.
  if (!read_new_lines(scan, session.name)) return {};
  return scan.messages;
}

void TranscriptScans::keep_only(const std::set<std::string>& session_ids) {
  const std::lock_guard lock(mutex_);
  std::erase_if(scans_, [&](const auto& entry) { return !session_ids.contains(entry.first); });
}

ClaudeLinks collect(const std::unordered_map<pid_t, std::uint32_t>& shells, const char* home,
                    const ProcessView& processes, TranscriptScans& scans) {
  ClaudeLinks links;
  const auto claude = claude_home(home);
  if (claude && !processes.parents.empty()) {
    for (ClaudeSession& session : read_sessions(*claude)) {
      const auto pid = static_cast<pid_t>(session.pid);
      // Drops session files whose process has ended.
      if (!processes.parents.contains(pid)) continue;
      const auto command = processes.command_line(pid);
      // A pid can be reused by another program after a session ends, so its being present is not
      // enough.
      if (!command || !is_claude_command(*command)) continue;
      session.pty_id = pane_of(pid, processes.parents, shells);
      links.sessions.push_back(std::move(session));
    }
  }
  std::stable_sort(links.sessions.begin(), links.sessions.end(),
                   [](const ClaudeSession& a, const ClaudeSession& b) { return a.name < b.name; });
  std::set<std::string> live;
  std::vector<ClaudeMessage> all;
  for (const ClaudeSession& session : links.sessions) {
    live.insert(session.session_id);
    // Dereferencing claude is valid here because the list of sessions stays empty when there is no
    // home.
    for (ClaudeMessage& message : scans.messages_of(session, *claude)) all.push_back(std::move(message));
  }
  scans.keep_only(live);
  // The same message found twice (two transcripts of one receiver name) counts once, at its earliest.
  for (ClaudeMessage& message : all) {
    const auto same = std::find_if(links.messages.begin(), links.messages.end(), [&](const ClaudeMessage& m) {
      return m.from == message.from && m.to == message.to && m.summary == message.summary;
    });
    if (same == links.messages.end()) links.messages.push_back(std::move(message));
    else same->at = std::min(same->at, message.at);
  }
  // Sorting has to follow the merge, which may have moved a message to an earlier time. Messages
  // of equal time keep the order of their sessions' names.
  std::stable_sort(links.messages.begin(), links.messages.end(),
                   [](const ClaudeMessage& a, const ClaudeMessage& b) { return a.at < b.at; });
  return links;
}

nlohmann::json to_json(const ClaudeLinks& links) {
  nlohmann::json json;
  json["sessions"] = nlohmann::json::array();
  for (const ClaudeSession& s : links.sessions) {
    nlohmann::json row;
    row["pid"] = s.pid;
    row["sessionId"] = s.session_id;
    row["name"] = s.name;
    row["cwd"] = s.cwd;
    row["status"] = s.status;
    row["startedAt"] = s.started_at;
    row["ptyId"] = s.pty_id ? nlohmann::json(*s.pty_id) : nullptr;
    json["sessions"].push_back(std::move(row));
  }
  json["messages"] = nlohmann::json::array();
  for (const ClaudeMessage& m : links.messages) {
    // A braced list in which each item is a pair starting with a string becomes a JSON object, not
    // an array.
    json["messages"].push_back({{"from", m.from}, {"to", m.to}, {"at", m.at}, {"summary", m.summary}});
  }
  return json;
}

}  // namespace ormavel::claude
