#pragma once
// The AI replies that cross from the core to the page: one proposed command, or a guide plan.
#include <string>
#include <vector>

namespace ormavel::ai {

/// One proposed command; the answer of ai_generate and ai_explain.
struct AiParsed {
  std::string command;  ///< may be empty: the explain prompt asks for "" when no fix is known
  std::string explanation;
  bool operator==(const AiParsed&) const = default;
};

/// One step of a guide plan.
struct GuideStep {
  std::string command;
  std::string explanation;
  bool operator==(const GuideStep&) const = default;
};

/// The remaining steps towards a goal; the answer of ai_plan.
struct GuidePlan {
  std::vector<GuideStep> steps;
  bool done = false;
  std::string message;
  bool operator==(const GuidePlan&) const = default;
};

// Written with the keys in field order; an ordered_json keeps that order on the wire.
template <class BasicJson>
void to_json(BasicJson& j, const AiParsed& r) {
  j = BasicJson{{"command", r.command}, {"explanation", r.explanation}};
}

template <class BasicJson>
void to_json(BasicJson& j, const GuideStep& r) {
  j = BasicJson{{"command", r.command}, {"explanation", r.explanation}};
}

template <class BasicJson>
void to_json(BasicJson& j, const GuidePlan& r) {
  j = BasicJson{{"steps", r.steps}, {"done", r.done}, {"message", r.message}};
}

}  // namespace ormavel::ai
