/*
 * Sends a chat request to one of three services and returns the reply text. chat picks the service
 * by provider name; the chosen function builds the address, headers, body and error prefixes, and
 * send does the exchange they share, passing the parsed answer to that service's ReplyText
 * function. run_chat sits on top for commands that need structured output: it switches JSON mode
 * on and parses the text. Errors travel as failed outcomes whose messages start with the prefix of
 * the stage that failed.
 */
#include "ai/providers.h"

#include <cstdlib>

#include <nlohmann/json.hpp>

#include "ai/reply_parse.h"
#include "codec/utf8.h"
#include "net/address_rules.h"
#include "net/http_client.h"

namespace ormavel::ai::providers {
namespace {

using Json = nlohmann::json;  // keys in alphabetical order, as the services are sent them

/// The three messages of one provider: no answer, an error status, an unreadable answer.
struct Messages {
  // The details are appended directly, so each prefix brings its own closing space or colon.
  std::string connect_prefix;
  std::string status_prefix;
  std::string parse_prefix;
};

/// The part of a parsed answer that holds the reply text.
using ReplyText = std::string (*)(const Json&);

// Gives "" for a value that is no object, a missing key or a member that is not a string, so an
// unexpected answer never throws here.
std::string text_member(const Json& value, const char* key) {
  if (!value.is_object()) return {};
  const auto found = value.find(key);
  return found != value.end() && found->is_string() ? found->get<std::string>() : std::string();
}

std::string proxy_reply(const Json& answer) { return text_member(answer, "content"); }

std::string claude_reply(const Json& answer) {
  // The key is checked first because operator[] on a const JSON object must not be used with a
  // missing key.
  if (!answer.is_object() || !answer.contains("content") || !answer["content"].is_array()) return {};
  // The content is a list of blocks; the first one with a text string wins, and blocks without one
  // are skipped.
  for (const auto& block : answer["content"])
    if (block.is_object() && block.contains("text") && block["text"].is_string()) return block["text"];
  return {};
}

std::string ollama_reply(const Json& answer) {
  return answer.is_object() && answer.contains("message") ? text_member(answer["message"], "content") : std::string();
}

// Sets the method, limits and stop check itself, so callers supply only the address, headers and
// body.
Outcome<std::string> send(const ProviderContext& context, net::HttpRequest http, const Messages& messages,
                          ReplyText reply_text) {
  http.method = net::HttpRequest::Method::post;
  http.connect_limit = context.settings.connect_limit;
  http.total_limit = context.settings.request_limit;
  http.should_stop = context.should_stop;
  auto result = net::perform(http);
  if (const auto* failure = std::get_if<net::HttpFailure>(&result))
    return Outcome<std::string>::failure(messages.connect_prefix + failure->message);
  const auto& response = std::get<net::HttpResponse>(result);
  if (response.status < 200 || response.status > 299) {
    // The status is reported even when the body could not be read; the message then simply ends
    // after the colon.
    const std::string body = response.body_failure ? std::string() : response.body;
    return Outcome<std::string>::failure(messages.status_prefix + net::status_text(response.status) + ": " + body);
  }
  if (response.body_failure) return Outcome<std::string>::failure(messages.parse_prefix + *response.body_failure);
  // With exceptions turned off, malformed JSON comes back as a discarded value.
  const Json answer = Json::parse(response.body, nullptr, false);
  if (answer.is_discarded())
    return Outcome<std::string>::failure(messages.parse_prefix + "the answer is not JSON");
  // An answer without the expected member still succeeds, with an empty text; judging that is left
  // to the caller.
  return Outcome<std::string>::success(reply_text(answer));
}

const net::HttpHeader kJsonType{"content-type", "application/json"};

Outcome<std::string> chat_proxy(const ProviderContext& context, const ChatRequest& request) {
  const Messages messages{"Kivraサーバへの接続に失敗: ", "Kivraサーバエラー ", "Kivra応答の解析に失敗: "};
  net::HttpRequest http;
  http.url = proxy_url(context.settings);
  // Prompts carry terminal output: never in plain text to another machine.
  if (auto refused = net::refuse_unless_private(http.url))
    return Outcome<std::string>::failure(messages.connect_prefix + *refused);
  http.headers = {kJsonType};
  http.body = json_text(
      {{"json", request.json}, {"system", request.system}, {"tier", request.tier}, {"user", request.user}});
  return send(context, std::move(http), messages, proxy_reply);
}

Outcome<std::string> chat_claude(const ProviderContext& context, const ChatRequest& request) {
  // Read for each request, so a newly saved key is used at once; without a key nothing is sent.
  const auto key = context.read_claude_key();
  if (!key) return Outcome<std::string>::failure("Claude APIキーが未設定です。設定画面で登録してください。");
  const Messages messages{"Claude APIへの接続に失敗: ", "Claude APIエラー ", "Claude応答の解析に失敗: "};
  net::HttpRequest http;
  http.url = context.settings.anthropic_url;
  http.headers = {{"x-api-key", *key}, {"anthropic-version", "2023-06-01"}, kJsonType};
  // The Messages API takes the system prompt as a field of its own, not as a message. request.json
  // has no effect here: the wish for JSON is expressed by the prompt alone.
  http.body = json_text({{"max_tokens", 1024},
                         {"messages", Json::array({{{"content", request.user}, {"role", "user"}}})},
                         {"model", request.model},
                         {"system", request.system}});
  return send(context, std::move(http), messages, claude_reply);
}

Outcome<std::string> chat_ollama(const ProviderContext& context, const ChatRequest& request) {
  const Messages messages{"Ollamaへの接続に失敗しました（" + request.base_url + "）: ", "Ollamaエラー ",
                          "Ollama応答の解析に失敗: "};
  // Streaming is off because send parses the body as one JSON document. Structured replies use the
  // lower temperature, 0.1 instead of 0.3, to vary less.
  Json body{{"keep_alive", "30m"},
            {"messages", Json::array({{{"content", request.system}, {"role", "system"}},
                                      {{"content", request.user}, {"role", "user"}}})},
            {"model", request.model},
            {"options", {{"temperature", request.json ? 0.1 : 0.3}}},
            {"stream", false}};
  // Makes Ollama hold the model to JSON output; free-text requests leave the field out.
  if (request.json) body["format"] = "json";
  net::HttpRequest http;
  http.url = ollama_base(request.base_url) + "/api/chat";
  http.headers = {kJsonType};
  http.body = json_text(body);
  return send(context, std::move(http), messages, ollama_reply);
}

}  // namespace

std::string json_text(const nlohmann::json& body) {
  // Compact, with non-ASCII text kept as UTF-8. Invalid bytes become U+FFFD; the default handler
  // would throw, and terminal output may well contain some.
  return body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string proxy_url(const AiSettings& settings) {
  const char* value = std::getenv("ORMAVEL_PROXY_URL");
  // A value that is not valid UTF-8 counts as not set.
  return value && codec::is_valid_utf8(value) ? std::string(value) : settings.proxy_endpoint;
}

std::string ollama_base(std::string_view base_url) {
  while (!base_url.empty() && base_url.back() == '/') base_url.remove_suffix(1);
  return std::string(base_url);
}

Outcome<std::string> chat(const ProviderContext& context, const ChatRequest& request) {
  if (request.provider == "proxy") return chat_proxy(context, request);
  if (request.provider == "claude") return chat_claude(context, request);
  // Any other name, the empty one included, means Ollama.
  return chat_ollama(context, request);
}

Outcome<AiParsed> run_chat(const ProviderContext& context, ChatRequest request) {
  // The request is our own copy, so the caller's stays unchanged.
  request.json = true;
  auto reply = chat(context, request);
  if (!reply.ok()) return Outcome<AiParsed>::failure(reply.error());
  return reply::parse_ai_content(reply.value());
}

}  // namespace ormavel::ai::providers
