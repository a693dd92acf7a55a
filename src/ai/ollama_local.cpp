/*
 * Launches the Ollama program as a detached process and talks to its server over HTTP.
 * start_ollama returns once the process is spawned, which does not mean the server answers yet;
 * ping is the way to find that out. The two HTTP calls build their addresses with
 * providers::ollama_base and take their time limits from AiSettings.
 */
#include "ai/ollama_local.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <thread>

#include "ai/providers.h"
#include "net/http_client.h"

// POSIX leaves this declaration to the program; the child gets our environment through it.
extern char** environ;

namespace ormavel::ai::ollama {
namespace {

/// posix_spawn's attributes and file actions, released however the spawn ends.
struct SpawnSetup {
  posix_spawnattr_t attributes;
  posix_spawn_file_actions_t actions;
  SpawnSetup() {
    posix_spawnattr_init(&attributes);
    posix_spawn_file_actions_init(&actions);
  }
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
  }
  // A copy would make two destructors release the same attributes and actions.
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;
};

std::optional<std::string> spawn_detached(const std::string& program) {
  SpawnSetup setup;
  // Its own session, no signal blocked, and SIGPIPE back to its default (we ignore it).
  sigset_t none;
  sigset_t pipe_signal;
  sigemptyset(&none);
  sigemptyset(&pipe_signal);
  sigaddset(&pipe_signal, SIGPIPE);
  // A blocked or ignored signal stays so across exec, so both are reset explicitly.
  posix_spawnattr_setsigmask(&setup.attributes, &none);
  posix_spawnattr_setsigdefault(&setup.attributes, &pipe_signal);
  // The mask and the default set above take effect only with their flags given here.
  posix_spawnattr_setflags(&setup.attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  // File actions run in the order they are added: 0, 1 and 2 are opened on /dev/null, then
  // everything from 3 up is closed.
  for (int fd = 0; fd <= 2; ++fd) posix_spawn_file_actions_addopen(&setup.actions, fd, "/dev/null", O_RDWR, 0);
  posix_spawn_file_actions_addclosefrom_np(&setup.actions, 3);

  // argv wants writable char pointers, hence local strings that live until posix_spawn returns.
  std::string path = program;
  std::string serve = "serve";
  char* argv[] = {path.data(), serve.data(), nullptr};
  pid_t child = -1;
  const int failed = posix_spawn(&child, path.c_str(), &setup.actions, &setup.attributes, argv, environ);
  // posix_spawn returns the error number itself, so errno is not consulted.
  if (failed != 0) return std::string(std::strerror(failed));
  // The server belongs to the user, not to us: we never stop it, only collect its exit status
  // so that it leaves no zombie if it ends while we run.
  std::thread([child] {
    // A signal may interrupt the wait, which is then repeated; any other error ends the thread.
    // The process id is captured by value because the thread outlives this call.
    while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return std::nullopt;
}

}  // namespace

std::optional<std::string> find_ollama(const std::vector<std::string>& candidates) {
  for (const auto& candidate : candidates) {
    // With an error code, a path that cannot be examined is passed over instead of throwing.
    std::error_code error;
    if (!candidate.empty() && std::filesystem::is_regular_file(candidate, error)) return candidate;
  }
  return std::nullopt;
}

std::optional<std::string> start_ollama(const std::vector<std::string>& candidates) {
  const auto program = find_ollama(candidates);
  if (!program) return std::string("Ollama が見つかりません。先に Ollama を入れてください");
  if (auto failure = spawn_detached(*program)) return "Ollamaの起動に失敗しました: " + *failure;
  return std::nullopt;
}

bool ping(const AiSettings& settings, const std::string& base_url) {
  net::HttpRequest request;
  request.url = providers::ollama_base(base_url) + "/api/tags";
  request.connect_limit = settings.ping_limit;
  request.total_limit = settings.ping_limit;
  request.body_cap = 0;  // the body is not read: the status alone answers
  const auto result = net::perform(request);
  const auto* response = std::get_if<net::HttpResponse>(&result);
  // A failed exchange leaves a null pointer and counts as no answer, as do redirects and error
  // statuses.
  return response && response->status >= 200 && response->status <= 299;
}

void warm_up(const AiSettings& settings, const std::string& provider, const std::string& base_url,
             const std::string& model, const std::function<bool()>& should_stop) {
  if (provider == "claude") return;
  net::HttpRequest request;
  request.method = net::HttpRequest::Method::post;
  request.url = providers::ollama_base(base_url) + "/api/generate";
  request.headers = {{"content-type", "application/json"}};
  // There is no prompt in the body, so the model is loaded without generating any text.
  request.body = providers::json_text({{"keep_alive", "30m"}, {"model", model}});
  request.connect_limit = settings.connect_limit;
  request.total_limit = settings.request_limit;
  request.should_stop = should_stop;
  (void)net::perform(request);
}

}  // namespace ormavel::ai::ollama
