/*
 * Turns a Request or an Event into its line. encode visits the message with ToLine, which builds
 * an ordered JSON object through ToJson for the general case and writes Output straight into a
 * string. encode then adds the line feed and turns an exception of the JSON writer into a failure,
 * so both ways share one ending and one error path.
 */
#include <algorithm>

#include <nlohmann/json.hpp>

#include "daemon-core/line_codec.h"

namespace ormavel::daemon_core {
namespace {

using Json = nlohmann::ordered_json;

// Each message as an ordered object, "type" first and the rest in the protocol's field order.
struct ToJson {
  Json operator()(const request::Hello& m) const { return {{"type", "hello"}, {"version", m.version}}; }
  Json operator()(const request::Attach& m) const {
    Json env = Json::array();
    // Pairs in an array keep their order and repeated names, which an object keyed by name could
    // not.
    for (const auto& [name, value] : m.env) env.push_back(Json::array({name, value}));
    // An unset cwd is written as null, not left out, so it stays distinct from "".
    return {{"type", "attach"}, {"key", m.key},   {"cwd", m.cwd ? Json(*m.cwd) : Json(nullptr)},
            {"cols", m.cols},   {"rows", m.rows}, {"env", std::move(env)}};
  }
  Json operator()(const request::Write& m) const {
    return {{"type", "write"}, {"key", m.key}, {"dataBase64", m.data_base64}};
  }
  Json operator()(const request::Resize& m) const {
    return {{"type", "resize"}, {"key", m.key}, {"cols", m.cols}, {"rows", m.rows}};
  }
  Json operator()(const request::Close& m) const { return {{"type", "close"}, {"key", m.key}}; }
  Json operator()(const request::List&) const { return {{"type", "list"}}; }
  Json operator()(const request::Shutdown&) const { return {{"type", "shutdown"}}; }

  Json operator()(const event::Hello& m) const {
    return {{"type", "hello"}, {"version", m.version}, {"pid", m.pid}};
  }
  Json operator()(const event::Attached& m) const {
    return {{"type", "attached"}, {"key", m.key}, {"resumed", m.resumed}, {"replayBase64", m.replay_base64},
            {"cwd", m.cwd},       {"pid", m.pid}, {"instance", m.instance}};
  }
  Json operator()(const event::Exited& m) const {
    return {{"type", "exited"}, {"key", m.key}, {"instance", m.instance}};
  }
  Json operator()(const event::Sessions& m) const {
    Json keys = Json::array();
    for (const auto& s : m.keys) {
      // Records carry no "type"; the reader takes them as plain fields.
      keys.push_back({{"key", s.key}, {"cwd", s.cwd}, {"startedAt", s.started_at}, {"pid", s.pid}});
    }
    return {{"type", "sessions"}, {"keys", std::move(keys)}};
  }
  Json operator()(const event::Error& m) const { return {{"type", "error"}, {"message", m.message}}; }
};

// A JSON string; plain printable ASCII, such as base64, is copied as it is.
void append_string(std::string& out, const std::string& text) {
  // Bytes from 0x80 up fail this test whether char is signed or not, so such text goes to dump,
  // which checks the UTF-8.
  const bool plain = std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c < 0x7f && c != '"' && c != '\\'; });
  if (!plain) {
    // dump adds the quotes itself and throws on malformed UTF-8.
    out += Json(text).dump();
    return;
  }
  out += '"';
  out += text;
  out += '"';
}

// Output is the hot path: one line per read of the terminal, written without building a tree.
std::string output_line(const event::Output& m) {
  std::string line;
  // The fixed text is 23 + 14 bytes, with 4 quotes, the brace and the later line feed 43 in all,
  // so 48 avoids a second allocation when nothing needs escaping.
  line.reserve(m.data_base64.size() + m.key.size() + 48);
  line += R"({"type":"output","key":)";
  append_string(line, m.key);
  line += R"(,"dataBase64":)";
  append_string(line, m.data_base64);
  line += '}';
  return line;
}

// The plain overload wins over the template for Output, for which ToJson has no case.
struct ToLine {
  std::string operator()(const event::Output& m) const { return output_line(m); }
  template <class Message>
  std::string operator()(const Message& m) const {
    return ToJson{}(m).dump();
  }
};

template <class Message>
Outcome<std::string> encode(const Message& message) {
  try {
    std::string line = std::visit(ToLine{}, message);
    // Line feeds inside texts are escaped by dump, so this is the only raw one and marks the end
    // of the message.
    line.push_back('\n');
    return Outcome<std::string>::success(std::move(line));
  } catch (const Json::exception& e) {
    return Outcome<std::string>::failure(std::string("組み立てに失敗: ") + e.what());
  }
}

}  // namespace

Outcome<std::string> encode_line(const Request& request) { return encode(request); }
Outcome<std::string> encode_line(const Event& event) { return encode(event); }

}  // namespace ormavel::daemon_core
