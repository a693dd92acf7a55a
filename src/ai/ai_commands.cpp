/*
 * Turns a command and its main argument into a chat request, and the reply into the page's JSON. A
 * static table holds what differs between commands, and run_ai_command takes one path through it:
 * refuse blank input, fill the request, then leave through the branch for the command's reply
 * kind. Provider and parse failures pass through with their messages unchanged.
 */
#include "ai/ai_commands.h"

#include "ai/guide_plan.h"
#include "ai/prompts.h"
#include "codec/utf8.h"

namespace ormavel::ai::commands {
namespace {

using Json = nlohmann::json;

// How a reply is read: command through run_chat, text by trimming alone, plan through
// parse_guide_plan.
enum class Reply { command, text, plan };

struct Spec {
  std::string_view name;
  const char* main_key;
  std::string_view empty_message;
  // A pointer to member, so the prompt is taken from local_prompts() at each call, not when the
  // table is built.
  std::string prompts::Prompts::*prompt;
  const char* tier;
  Reply reply;
};

const Spec& spec(AiCommand command) {
  static const Spec specs[] = {
      {"ai_generate", "request", "リクエストが空です", &prompts::Prompts::generate, "fast", Reply::command},
      {"ai_explain", "context", "説明対象がありません", &prompts::Prompts::explain, "fast", Reply::command},
      {"ai_ask", "question", "質問が空です", &prompts::Prompts::ask, "fast", Reply::text},
      {"ai_wallpaper", "request", "希望する雰囲気が空です", &prompts::Prompts::wallpaper, "smart", Reply::text},
      {"ai_plan", "goal", "やりたいことが空です", &prompts::Prompts::plan, "smart", Reply::plan},
  };
  // The enum value is the row index, so the table must keep the order of AiCommand: plan is 4 and
  // picks the fifth row.
  return specs[static_cast<int>(command)];
}

std::string plan_text(std::string_view goal, std::string_view history) {
  std::string text = "やりたいこと:\n" + std::string(goal);
  if (!history.empty()) text += "\n\nこれまでの実行履歴:\n" + std::string(history);
  return text;
}

// Converts the value through the to_json for T; a failure keeps its message.
template <class T>
Outcome<Json> as_json(Outcome<T> outcome) {
  if (!outcome.ok()) return Outcome<Json>::failure(outcome.error());
  return Outcome<Json>::success(Json(std::move(outcome).value()));
}

}  // namespace

std::string_view command_name(AiCommand command) { return spec(command).name; }

const char* main_argument(AiCommand command) { return spec(command).main_key; }

Outcome<Json> run_ai_command(const providers::ProviderContext& context, AiCommand command, const AiTarget& target,
                             const std::string& main, const std::string& history) {
  const Spec& s = spec(command);
  // Only the emptiness test trims; the text goes out as the user wrote it (plan excepted).
  const std::string_view trimmed = codec::trim_white_space(main);
  if (trimmed.empty()) return Outcome<Json>::failure(std::string(s.empty_message));
  providers::ChatRequest request{target.provider, target.base_url, target.model, prompts::local_prompts().*s.prompt, main, s.tier, false};
  // This branch gives the request away and returns, so the code below can still use it.
  if (s.reply == Reply::command) return as_json(providers::run_chat(context, std::move(request)));
  if (s.reply == Reply::plan) {
    request.user = plan_text(trimmed, codec::trim_white_space(history));
    request.json = true;
  }
  auto reply = providers::chat(context, request);
  if (!reply.ok()) return Outcome<Json>::failure(reply.error());
  if (s.reply == Reply::plan) return as_json(guide::parse_guide_plan(reply.value()));
  return Outcome<Json>::success(std::string(codec::trim_white_space(reply.value())));
}

}  // namespace ormavel::ai::commands
