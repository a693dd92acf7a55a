/*
 * Turns one line into a Request or an Event in two stages: the text becomes a JSON tree, then the
 * tree becomes a message. decode_line trims and parses the line, takes the tag, and wraps the
 * record in Fields, which lets the same readers serve the object and the array form. The tag
 * selects a branch of read_request or read_event, which pulls each field through the typed
 * helpers. A helper that finds a fault throws Rejected, and decode_line turns that into a failure
 * through read_failure.
 */
#include <cstdint>
#include <limits>
#include <string>
#include <unordered_set>
#include <vector>

#include <nlohmann/json.hpp>

#include "daemon-core/line_codec.h"
#include "codec/utf8.h"

namespace ormavel::daemon_core {
namespace {

using Json = nlohmann::json;

// Carries the reason from any depth of the readers up to decode_line, the one place that catches
// it. It does not derive from std::exception, so helpers that call reject must run inside that try
// block.
struct Rejected {
  std::string why;
};

[[noreturn]] void reject(std::string why) { throw Rejected{std::move(why)}; }

std::string backticked(std::string_view name) {
  std::string quoted;
  quoted.reserve(name.size() + 2);
  quoted.append("`").append(name).append("`");
  return quoted;
}

// Parses exactly one JSON value; a key repeated within one object rejects the whole line.
Json parse_without_duplicates(std::string_view text) {
  // One set of seen keys for each object still open, innermost last, so the same key in a nested
  // or sibling object is no duplicate: {"type":"list","x":{"type":1}} passes.
  std::vector<std::unordered_set<std::string>> open_objects;
  std::string duplicate;
  const auto watch_keys = [&](int, Json::parse_event_t event, Json& parsed) {
    if (event == Json::parse_event_t::object_start) {
      open_objects.emplace_back();
    } else if (event == Json::parse_event_t::object_end) {
      open_objects.pop_back();
    } else if (event == Json::parse_event_t::key && duplicate.empty() &&
               !open_objects.back().insert(parsed.get<std::string>()).second) {
      duplicate = parsed.get<std::string>();
    }
    // True keeps the value in the tree. A duplicate is reported only after the parse, so a syntax
    // error later in the line takes precedence over it.
    return true;
  };
  Json value;
  try {
    value = Json::parse(text, watch_keys);
  } catch (const Json::exception& e) {  // parse_error, or out_of_range for a number too large for a double
    // The library's text starts with a label in brackets; "[json.exception.parse_error.101] parse
    // error at ..." becomes "parse error at ...".
    std::string what = e.what();
    const auto label_end = what.find("] ");
    reject(label_end == std::string::npos ? what : what.substr(label_end + 2));
  }
  if (!duplicate.empty()) reject("duplicate field " + backticked(duplicate));
  return value;
}

// The fields of one record, by name in the object form or by position in the array form.
class Fields {
 public:
  // first_position is 1 when element 0 holds the tag and 0 for a record without one; the object
  // form ignores it.
  Fields(const Json& record, std::size_t first_position) : record_(record), first_(first_position) {}

  /// The field, or nullptr when it is absent.
  [[nodiscard]] const Json* find(std::size_t position, std::string_view name) const {
    if (record_.is_array()) {
      // For ["resize","k",100] position 2 gives index 3, which is past the end, so `rows` counts
      // as absent.
      const std::size_t at = first_ + position;
      return at < record_.size() ? &record_[at] : nullptr;
    }
    const auto it = record_.find(name);
    return it == record_.end() ? nullptr : &*it;
  }

  // A null counts as present, so it passes here and is refused by the caller's type check instead.
  [[nodiscard]] const Json& require(std::size_t position, std::string_view name) const {
    const Json* value = find(position, name);
    if (!value) reject("missing field " + backticked(name));
    return *value;
  }

  /// Array form only: more elements than the record has fields is an error.
  void check_count(std::size_t field_count, std::string_view record_name) const {
    // ["resize","k",100,30,1] has 5 elements against 1 + 3, giving "invalid length 4, expected
    // resize with 3 elements". Unknown keys in the object form are ignored.
    if (record_.is_array() && record_.size() > first_ + field_count) {
      reject("invalid length " + std::to_string(record_.size() - first_) + ", expected " +
             std::string(record_name) + " with " + std::to_string(field_count) + " elements");
    }
  }

 private:
  // A reference, not a copy: the JSON record must outlive this object.
  const Json& record_;
  std::size_t first_;
};

[[noreturn]] void wrong_type(std::string_view name, const Json& value, std::string_view expected) {
  reject("invalid type " + std::string(value.type_name()) + " for " + backticked(name) + ", expected " +
         std::string(expected));
}

std::string text_of(const Json& value, std::string_view name) {
  if (!value.is_string()) wrong_type(name, value, "a string");
  return value.get<std::string>();
}

// The parser stores plain non-negative integers as unsigned, negative ones as signed and the rest
// as floating point. So 80.0, 8e1 and integers past 64 bits end in wrong_type, even where the
// value is whole.
template <class Unsigned>
Unsigned unsigned_of(const Json& value, std::string_view name, std::string_view width) {
  if (value.is_number_unsigned()) {
    const auto number = value.get<std::uint64_t>();
    // Compared at 64 bits before the cast; cast first, 65536 would become a u16 of 0.
    if (number > std::numeric_limits<Unsigned>::max()) {
      reject("invalid value " + std::to_string(number) + " for " + backticked(name) + ", expected " +
             std::string(width));
    }
    return static_cast<Unsigned>(number);
  }
  if (value.is_number_integer()) {
    const auto number = value.get<std::int64_t>();
    if (number < 0) {
      reject("invalid value " + std::to_string(number) + " for " + backticked(name) + ", expected " +
             std::string(width));
    }
    // Reached by -0, which the parser keeps as a signed zero. Wrapped as unsigned, it takes the
    // first branch on the second call.
    return unsigned_of<Unsigned>(Json(static_cast<std::uint64_t>(number)), name, width);
  }
  wrong_type(name, value, width);
}

std::string text(const Fields& f, std::size_t position, std::string_view name) {
  return text_of(f.require(position, name), name);
}
std::uint16_t u16(const Fields& f, std::size_t position, std::string_view name) {
  return unsigned_of<std::uint16_t>(f.require(position, name), name, "u16");
}
std::uint32_t u32(const Fields& f, std::size_t position, std::string_view name) {
  return unsigned_of<std::uint32_t>(f.require(position, name), name, "u32");
}
std::uint64_t u64(const Fields& f, std::size_t position, std::string_view name) {
  return unsigned_of<std::uint64_t>(f.require(position, name), name, "u64");
}
bool boolean(const Fields& f, std::size_t position, std::string_view name) {
  const Json& value = f.require(position, name);
  if (!value.is_boolean()) wrong_type(name, value, "a boolean");
  return value.get<bool>();
}

// Keeps order and repeated names; one malformed pair rejects the whole line.
std::vector<EnvPair> env_pairs(const Fields& f, std::size_t position) {
  const Json& value = f.require(position, "env");
  if (!value.is_array()) wrong_type("env", value, "a list of pairs");
  std::vector<EnvPair> pairs;
  for (const Json& pair : value) {
    if (!pair.is_array() || pair.size() != 2) wrong_type("env", pair, "a pair of two strings");
    pairs.emplace_back(text_of(pair[0], "env"), text_of(pair[1], "env"));
  }
  return pairs;
}

SessionInfo session_info(const Json& record) {
  // Without this check a number in the list would be reported as a missing `key`, not as a wrong
  // type.
  if (!record.is_object() && !record.is_array()) wrong_type("keys", record, "a session record");
  const Fields f(record, 0);
  SessionInfo info{text(f, 0, "key"), text(f, 1, "cwd"), u64(f, 2, "startedAt"), u32(f, 3, "pid")};
  f.check_count(4, "SessionInfo");
  return info;
}

// Fields beyond the protocol's tables that this side writes; absent means 0.
std::uint64_t instance_or_zero(const Fields& f, std::size_t position) {
  // Only absence gives 0; a null or a negative number is still refused.
  return f.find(position, "instance") ? u64(f, position, "instance") : 0;
}

// The position passed with each name is its place in the array form, so reordering them changes
// the protocol. check_count comes after the fields: a short array reports the missing field, a
// long one its length.
Request read_request(std::string_view tag, const Fields& f) {
  if (tag == "hello") {
    request::Hello m{u32(f, 0, "version")};
    f.check_count(1, "hello");
    return m;
  }
  if (tag == "attach") {
    request::Attach m;
    m.key = text(f, 0, "key");
    // Absent and null both leave cwd unset. The array form needs the null as a placeholder,
    // because the fields after it are found by position.
    if (const Json* cwd = f.find(1, "cwd"); cwd && !cwd->is_null()) m.cwd = text_of(*cwd, "cwd");
    m.cols = u16(f, 2, "cols");
    m.rows = u16(f, 3, "rows");
    m.env = env_pairs(f, 4);
    f.check_count(5, "attach");
    return m;
  }
  if (tag == "write") {
    request::Write m{text(f, 0, "key"), text(f, 1, "dataBase64")};
    f.check_count(2, "write");
    return m;
  }
  if (tag == "resize") {
    request::Resize m{text(f, 0, "key"), u16(f, 1, "cols"), u16(f, 2, "rows")};
    f.check_count(3, "resize");
    return m;
  }
  if (tag == "close") {
    request::Close m{text(f, 0, "key")};
    f.check_count(1, "close");
    return m;
  }
  if (tag == "list") {
    f.check_count(0, "list");
    return request::List{};
  }
  if (tag == "shutdown") {
    f.check_count(0, "shutdown");
    return request::Shutdown{};
  }
  reject("unknown variant `" + std::string(tag) +
         "`, expected one of `hello`, `attach`, `write`, `resize`, `close`, `list`, `shutdown`");
}

// Shares only the tag "hello" with read_request, and there the event also requires a pid.
Event read_event(std::string_view tag, const Fields& f) {
  if (tag == "hello") {
    event::Hello m{u32(f, 0, "version"), u32(f, 1, "pid")};
    f.check_count(2, "hello");
    return m;
  }
  if (tag == "attached") {
    event::Attached m;
    m.key = text(f, 0, "key");
    m.resumed = boolean(f, 1, "resumed");
    m.replay_base64 = text(f, 2, "replayBase64");
    m.cwd = text(f, 3, "cwd");
    // In the array form instance follows pid, so it can be given only together with pid.
    m.pid = f.find(4, "pid") ? u32(f, 4, "pid") : 0;
    m.instance = instance_or_zero(f, 5);
    f.check_count(6, "attached");
    return m;
  }
  if (tag == "output") {
    event::Output m{text(f, 0, "key"), text(f, 1, "dataBase64")};
    f.check_count(2, "output");
    return m;
  }
  if (tag == "exited") {
    event::Exited m{text(f, 0, "key"), instance_or_zero(f, 1)};
    f.check_count(2, "exited");
    return m;
  }
  if (tag == "sessions") {
    const Json& keys = f.require(0, "keys");
    if (!keys.is_array()) wrong_type("keys", keys, "a list of session records");
    event::Sessions m;
    for (const Json& record : keys) m.keys.push_back(session_info(record));
    f.check_count(1, "sessions");
    return m;
  }
  if (tag == "error") {
    event::Error m{text(f, 0, "message")};
    f.check_count(1, "error");
    return m;
  }
  reject("unknown variant `" + std::string(tag) +
         "`, expected one of `hello`, `attached`, `output`, `exited`, `sessions`, `error`");
}

template <class Message>
Message read_message(std::string_view tag, const Fields& f) {
  if constexpr (std::is_same_v<Message, Request>) {
    return read_request(tag, f);
  } else {
    return read_event(tag, f);
  }
}

}  // namespace

template <class Message>
Outcome<Message> decode_line(std::string_view line) {
  try {
    // JSON allows just space, tab, line feed and carriage return around a value; trimming first
    // also admits others, such as U+3000. The tree is a local here because Fields refers to it.
    const Json message = parse_without_duplicates(codec::trim_white_space(line));
    if (message.is_object()) {
      const auto tag = message.find("type");
      if (tag == message.end()) reject("missing field `type`");
      // The tag is a temporary string that lives until this whole expression ends, so the view
      // handed to the reader stays valid.
      return Outcome<Message>::success(read_message<Message>(text_of(*tag, "type"), Fields(message, 0)));
    }
    if (message.is_array()) {
      if (message.empty()) reject("missing field `type`");
      return Outcome<Message>::success(read_message<Message>(text_of(message[0], "type"), Fields(message, 1)));
    }
    // Valid JSON that is neither form, such as "list" or 7, ends here.
    wrong_type("the message", message, "an object or an array");
  } catch (const Rejected& rejected) {
    // Other exceptions, such as std::bad_alloc, pass on to the caller.
    return Outcome<Message>::failure(read_failure(rejected.why));
  }
}

std::string read_failure(std::string_view description) {
  std::string failure = "読み取りに失敗: ";
  std::size_t chars = 0;
  for (std::size_t at = 0; at < description.size(); ++chars) {
    // Tested only while input remains, so exactly 300 characters get no "…" and 301 do. A replaced
    // byte counts as one character.
    if (chars == kFailureDescriptionChars) return failure + "…";
    // The reader's "last read" may end inside a character or hold a stray byte of the line.
    const auto lead = static_cast<unsigned char>(description[at]);
    // The length the lead byte promises. A stray continuation byte falls under 2 and then fails
    // the validity check.
    const std::size_t size = lead < 0x80 ? 1 : lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : 2;
    const std::string_view character = description.substr(at, size);
    if (codec::is_valid_utf8(character) && character.size() == size) {
      failure += character;
      at += size;
    } else {
      failure += "\uFFFD";
      // Moves one byte only, so a good character right after a broken one survives: in e6 97 'b'
      // the two bytes are replaced and the b is kept.
      ++at;
    }
  }
  return failure;
}

// The template body is visible only here, so these instantiations supply what the header declares
// extern; a further message type would need its own.
template Outcome<Request> decode_line<Request>(std::string_view);
template Outcome<Event> decode_line<Event>(std::string_view);

}  // namespace ormavel::daemon_core
