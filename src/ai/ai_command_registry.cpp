/*
 * Binds the page's AI calls to the services in the managed state. Calls that talk to a provider or
 * to the Ollama server are deferred: the handler copies its arguments into a closure, answer_later
 * runs it on a request thread, and the responder is resolved or rejected from there. Finding and
 * starting the Ollama program are answered synchronously, and the key calls are async. Handlers
 * look up AiServices when they are called, not when they are registered.
 */
#include "ai/ai_command_registry.h"

#include "ai/ai_commands.h"
#include "ai/ai_services.h"
#include "ai/ollama_local.h"

namespace ormavel::ai {
namespace {

using core::CallContext;
using core::CommandResult;
using core::Json;
using commands::AiCommand;
using commands::AiTarget;
using daemon_core::Outcome;

/// Runs the work on a request thread of its own and answers with its outcome.
template <class Work>
void answer_later(const CallContext& c, const host::Responder& responder, Work work) {
  // The thread's closure holds its own share of the services, so the reference given to work stays
  // valid until the outcome is delivered.
  auto services = c.state.shared<AiServices>();
  services->threads().run([services, responder, work = std::move(work)] {
    Outcome<Json> outcome = work(*services);
    if (outcome.ok()) responder.resolve(std::move(outcome).value());
    else responder.reject(outcome.error());
  });
}

// A message becomes a failed result; no message becomes a successful null.
CommandResult answer(const std::optional<std::string>& failure) {
  return failure ? CommandResult::fail(*failure) : CommandResult(nullptr);
}

void register_request(core::Dispatcher& dispatcher, AiCommand command) {
  // The keys stand in the order of the handler's string parameters; only the fourth varies, for
  // example "question" for ask.
  dispatcher.add_deferred<std::string, std::string, std::string, std::string>(
      std::string(commands::command_name(command)), {"provider", "baseUrl", "model", commands::main_argument(command)},
      [command](CallContext& c, const host::Responder& responder, std::string provider, std::string base_url,
                std::string model, std::string main) {
        // Captured by value, because the work runs on another thread and must not refer to the
        // handler's parameters.
        answer_later(c, responder, [command, target = AiTarget{provider, base_url, model}, main](AiServices& s) {
          return commands::run_ai_command(s.provider_context(), command, target, main);
        });
      });
}

}  // namespace

void register_ai_commands(core::Dispatcher& dispatcher) {
  // Plan is registered separately below because it takes a fifth argument, the history.
  for (auto command : {AiCommand::generate, AiCommand::explain, AiCommand::ask, AiCommand::wallpaper})
    register_request(dispatcher, command);

  dispatcher.add_deferred<std::string, std::string, std::string, std::string, std::string>(
      "ai_plan", {"provider", "baseUrl", "model", "goal", "history"},
      [](CallContext& c, const host::Responder& responder, std::string provider, std::string base_url,
         std::string model, std::string goal, std::string history) {
        answer_later(c, responder, [target = AiTarget{provider, base_url, model}, goal, history](AiServices& s) {
          return commands::run_ai_command(s.provider_context(), AiCommand::plan, target, goal, history);
        });
      });

  dispatcher.add_deferred<std::string, std::string, std::string>(
      "ai_warmup", {"provider", "baseUrl", "model"},
      [](CallContext& c, const host::Responder& responder, std::string provider, std::string base_url,
         std::string model) {
        answer_later(c, responder, [provider, base_url, model](AiServices& s) {
          // The page gets null whatever warm_up returns. Its predicate may refer to s, which
          // answer_later keeps alive during the work.
          ollama::warm_up(s.settings(), provider, base_url, model, [&s] { return s.threads().stopping(); });
          return Outcome<Json>::success(nullptr);
        });
      });

  dispatcher.add_deferred<std::string>(
      "ollama_ping", {"baseUrl"}, [](CallContext& c, const host::Responder& responder, std::string base_url) {
        answer_later(c, responder, [base_url](AiServices& s) {
          // What ping reports goes out as a success value, so the page has to read the value to
          // learn the server's state.
          return Outcome<Json>::success(ollama::ping(s.settings(), base_url));
        });
      });

  dispatcher.add_sync<>("ollama_installed", {}, [](CallContext& c) -> CommandResult {
    return Json(ollama::find_ollama(c.state.get<AiServices>().settings().ollama_programs).has_value());
  });

  dispatcher.add_sync<>("ollama_start", {}, [](CallContext& c) -> CommandResult {
    return answer(ollama::start_ollama(c.state.get<AiServices>().settings().ollama_programs));
  });

  // The credential store waits on D-Bus: never on the main thread.
  dispatcher.add_async<std::string>("set_claude_key", {"key"}, [](CallContext& c, std::string key) -> CommandResult {
    return answer(c.state.get<AiServices>().set_claude_key(key));
  });

  dispatcher.add_async<>("has_claude_key", {}, [](CallContext& c) -> CommandResult {
    // Tells the page only whether a key can be read, not the key itself.
    return Json(c.state.get<AiServices>().read_claude_key().has_value());
  });
}

}  // namespace ormavel::ai
