/*
 * Turns strict JSON into typed records and explains the first thing that does not fit. The text is
 * parsed first, then fields_of lines up the values by name or position, and the record readers
 * check types before they copy anything out. Fields travel as pointers into the parsed value, so
 * that value must outlive them. A plan reads its steps with the same reader that serves a single
 * command.
 */
#include "ai/record_read.h"

#include <initializer_list>
#include <string>
#include <vector>

namespace ormavel::ai {
namespace {

using Fields = std::vector<const Json*>;  // one per field, null where absent

// For example, {"command":5} gives "invalid type: number, expected a string".
std::string invalid_type(const Json& value, std::string_view expected) {
  return std::string("invalid type: ") + value.type_name() + ", expected " + std::string(expected);
}

/// The field values of a record, by name from an object or by position from an array.
Outcome<Fields> fields_of(const Json& value, std::initializer_list<const char*> names, std::string_view record) {
  // Slots follow the order of names, and callers index them by that order. A slot left null means
  // the field is absent.
  Fields fields(names.size(), nullptr);
  if (value.is_object()) {
    std::size_t i = 0;
    for (const char* name : names) {
      if (auto it = value.find(name); it != value.end()) fields[i] = &*it;
      ++i;
    }
  } else if (value.is_array()) {
    // A longer array is refused, but a shorter one leaves the remaining slots null: ["ls"] yields
    // a command and no explanation.
    if (value.size() > names.size()) {
      return Outcome<Fields>::failure("invalid length " + std::to_string(value.size()) + ", expected " +
                                      std::string(record) + " with " + std::to_string(names.size()) + " elements");
    }
    for (std::size_t i = 0; i < value.size(); ++i) fields[i] = &value[i];
  } else {
    return Outcome<Fields>::failure(invalid_type(value, record));
  }
  return Outcome<Fields>::success(std::move(fields));
}

/// Why a present field has the wrong type, or "" when it is fine.
std::string wrong_type(const Json* field, bool (Json::*is_expected)() const noexcept, std::string_view expected) {
  // An absent field passes, but a JSON null is present and has the wrong type, so
  // "explanation":null is refused.
  return field && !(field->*is_expected)() ? invalid_type(*field, expected) : std::string();
}

template <class Record>
Outcome<Record> read_command_record(const Json& value, std::string_view record) {
  auto fields = fields_of(value, {"command", "explanation"}, record);
  if (!fields.ok()) return Outcome<Record>::failure(fields.error());
  const Json* command = fields.value()[0];
  const Json* explanation = fields.value()[1];
  // Comes before the type checks, which let a null pointer through; the dereference of command
  // below relies on it.
  if (!command) return Outcome<Record>::failure(std::string(record) + ": missing field `command`");
  for (const Json* field : {command, explanation}) {
    if (auto why = wrong_type(field, &Json::is_string, "a string"); !why.empty()) return Outcome<Record>::failure(why);
  }
  return Outcome<Record>::success(
      Record{command->get<std::string>(), explanation ? explanation->get<std::string>() : std::string()});
}

Outcome<GuidePlan> read_plan(const Json& value) {
  using Result = Outcome<GuidePlan>;
  auto fields = fields_of(value, {"steps", "done", "message"}, "struct GuidePlan");
  if (!fields.ok()) return Result::failure(fields.error());
  const Json* steps = fields.value()[0];
  const Json* done = fields.value()[1];
  const Json* message = fields.value()[2];
  // The array holds the reasons in field order, so when several fields are wrong the first one is
  // reported.
  for (const auto& why : {wrong_type(steps, &Json::is_array, "a sequence"), wrong_type(done, &Json::is_boolean, "a boolean"),
                          wrong_type(message, &Json::is_string, "a string")}) {
    if (!why.empty()) return Result::failure(why);
  }
  GuidePlan plan;
  if (steps) {
    for (const Json& item : *steps) {
      auto step = read_command_record<GuideStep>(item, "struct GuideStep");
      // One unreadable step refuses the whole plan; no shortened list is returned.
      if (!step.ok()) return Result::failure(step.error());
      plan.steps.push_back(std::move(step).value());
    }
  }
  // An absent done reads as false, and the pointer test must come first because done may be null.
  plan.done = done && done->get<bool>();
  if (message) plan.message = message->get<std::string>();
  return Result::success(std::move(plan));
}

}  // namespace

Outcome<AiParsed> read_ai_parsed(std::string_view text) {
  auto json = parse_strict_json(text);
  if (!json.ok()) return Outcome<AiParsed>::failure(json.error());
  return read_command_record<AiParsed>(json.value(), "struct AiParsed");
}

Outcome<GuidePlan> read_guide_plan(std::string_view text) {
  auto json = parse_strict_json(text);
  if (!json.ok()) return Outcome<GuidePlan>::failure(json.error());
  return read_plan(json.value());
}

}  // namespace ormavel::ai
