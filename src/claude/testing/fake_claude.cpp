// A stand-in for Claude Code in end-to-end tests. It writes a session file in Claude Code's
// layout under $HOME/.claude (and a message into another session's transcript), appends its arguments and each input line as JSON to
// $HOME/fake-claude.log, and shows a prompt until its input ends.
//   FAKE_CLAUDE_NAME     the session's name (default "fake")
//   FAKE_CLAUDE_SEND_TO  the name of a live session to send one cross-session message to
//   FAKE_CLAUDE_EXIT=1   ends at once after writing its files
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cctype>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

namespace fs = std::filesystem;

namespace {

std::string env_or(const char* name, const std::string& fallback) {
  const char* value = std::getenv(name);
  return value && *value ? value : fallback;
}

std::string json_text(const std::string& text) {
  std::string out = "\"";
  for (const unsigned char c : text) {
    if (c == '"' || c == '\\') out += '\\', out += static_cast<char>(c);
    else if (c < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
      out += escaped;
    } else out += static_cast<char>(c);
  }
  return out + "\"";
}

std::string now_iso() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char text[40];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &utc);
  char full[48];
  std::snprintf(full, sizeof full, "%s.%03lldZ", text, static_cast<long long>(ms));
  return full;
}

std::string project_of(const std::string& cwd) {
  std::string name = cwd;
  for (char& c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c)) || static_cast<unsigned char>(c) > 127) c = '-';
  }
  return name;
}

void append_line(const fs::path& file, const std::string& line) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::app) << line << '\n';
}

/// The session id and folder of another fake named name, from the plain lines it left.
bool find_session(const fs::path& fakes, const std::string& name, std::string& id, std::string& cwd) {
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(fakes, error)) {
    std::ifstream in(entry.path());
    std::string id_line, name_line, cwd_line;
    std::getline(in, id_line);
    std::getline(in, name_line);
    std::getline(in, cwd_line);
    if (name_line == name) {
      id = id_line;
      cwd = cwd_line;
      return true;
    }
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  const fs::path home = env_or("HOME", "/nonexistent");
  const fs::path claude = home / ".claude";
  const std::string name = env_or("FAKE_CLAUDE_NAME", "fake");
  const std::string id = "fake-" + std::to_string(::getpid());
  const std::string cwd = fs::current_path().string();
  const fs::path log = home / "fake-claude.log";

  std::string args = "[";
  for (int i = 1; i < argc; ++i) args += (i > 1 ? "," : "") + json_text(argv[i]);
  append_line(log, "{\"args\":" + args + "]}");

  // The session file as Claude Code writes it, plus plain lines the fakes read of each other.
  fs::create_directories(claude / "sessions");
  std::ofstream(claude / "sessions" / (std::to_string(::getpid()) + ".json"))
      << "{\"pid\":" << ::getpid() << ",\"sessionId\":" << json_text(id) << ",\"name\":" << json_text(name)
      << ",\"cwd\":" << json_text(cwd) << ",\"status\":\"idle\",\"startedAt\":" << std::time(nullptr) * 1000 << "}\n";
  fs::create_directories(claude / "fakes");
  std::ofstream(claude / "fakes" / (std::to_string(::getpid()))) << id << '\n' << name << '\n' << cwd << '\n';
  // Like Claude Code, nothing goes into its own transcript until the conversation moves on, so a
  // continued conversation's last message stays the one the test left there.

  if (const std::string to = env_or("FAKE_CLAUDE_SEND_TO", ""); !to.empty()) {
    std::string to_id, to_cwd;
    for (int tries = 0; tries < 50 && !find_session(claude / "fakes", to, to_id, to_cwd); ++tries) ::usleep(100'000);
    if (!to_id.empty()) {
      const std::string body = "<cross-session-message from-name=\"" + name + "\">\nplease review the build\n</cross-session-message>";
      append_line(claude / "projects" / project_of(to_cwd) / (to_id + ".jsonl"),
                  "{\"type\":\"user\",\"timestamp\":\"" + now_iso() + "\",\"content\":" + json_text(body) + "}");
    }
  }
  if (env_or("FAKE_CLAUDE_EXIT", "") == "1") return 0;

  std::cout << "fake claude " << name << " ready\n> " << std::flush;
  for (std::string line; std::getline(std::cin, line);) {
    append_line(log, "{\"input\":" + json_text(line) + "}");
    std::cout << "> " << std::flush;
  }
  return 0;
}
