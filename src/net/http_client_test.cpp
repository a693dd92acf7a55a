/*
 * Exercises perform against a fake server on this machine, covering what is sent, how a body is
 * delivered, and which outcomes count as answers or failures. Most tests script the fake's next
 * reply, build a request with get, and pass the result through answered or failed, which record a
 * test failure when the other kind came back. The central distinction is that a problem after the
 * head still gives a response with body_failure, while no head, a time limit or a stop gives an
 * HttpFailure of the matching kind.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <future>

#include "net/http_client.h"
#include "net/testing/closed_port.h"
#include "net/testing/fake_ai_server.h"

namespace ormavel::net {
namespace {

using Json = nlohmann::json;
using std::chrono::milliseconds;

using net::testing::closed_loopback_port;

class HttpClient : public ::testing::Test {
 protected:
  HttpRequest get(const std::string& path) {
    HttpRequest request;
    request.url = fake.url() + path;
    return request;
  }
  // GoogleTest builds a new fixture for each test, so scripts and recorded requests do not carry
  // over between tests.
  net::testing::FakeAiServer fake;
};

// ADD_FAILURE records the problem without leaving the test, so a default response is returned in
// place of a std::get that would throw. Its status of 0 also fails a later check for 200.
HttpResponse answered(const std::variant<HttpResponse, HttpFailure>& result) {
  if (const auto* failure = std::get_if<HttpFailure>(&result)) ADD_FAILURE() << "failed: " << failure->message;
  return std::holds_alternative<HttpResponse>(result) ? std::get<HttpResponse>(result) : HttpResponse{};
}

// The default failure has kind connect, so a kind check for connect would pass on it; the failure
// recorded here is what makes such a test fail.
HttpFailure failed(const std::variant<HttpResponse, HttpFailure>& result) {
  if (std::holds_alternative<HttpResponse>(result)) ADD_FAILURE() << "answered " << std::get<HttpResponse>(result).status;
  return std::holds_alternative<HttpFailure>(result) ? std::get<HttpFailure>(result) : HttpFailure{};
}

// Only the headers set by the test are compared for order, since curl adds some of its own. The
// body is 3003 bytes, as its last character takes three, so the check covers a length counted in
// bytes.
TEST_F(HttpClient, PostSendsTheBodyBytesAndTheHeadersInTheGivenOrder) {
  HttpRequest request = get("/v1/messages");
  request.method = HttpRequest::Method::post;
  request.headers = {{"x-b", "2"}, {"x-a", "1"}, {"content-type", "application/json"}};
  request.body = std::string(3000, 'x') + "\xe3\x81\x82";  // large enough that curl would ask to continue
  ASSERT_EQ(answered(perform(request)).status, 200);

  const Json sent = fake.requests().at(0);
  EXPECT_EQ(sent["method"], "POST");
  EXPECT_EQ(sent["path"], "/v1/messages");
  EXPECT_EQ(sent["body"], request.body);
  std::vector<std::string> names;
  for (const auto& h : sent["headers"]) {
    const auto name = h[0].get<std::string>();
    if (name.starts_with("x-") || name == "content-type") names.push_back(name);
    EXPECT_NE(name, "Expect");
  }
  EXPECT_EQ(names, (std::vector<std::string>{"x-b", "x-a", "content-type"}));
}

// The same body must come back under each delivery, and an empty body_failure shows that its end
// was recognised and not taken for a broken connection.
TEST_F(HttpClient, ReadsTheWholeBodyHoweverItIsDelivered) {
  const std::string body = R"({"content":"every piece of this reply arrives"})";
  for (const char* delivery : {"length", "chunked", "slow"}) {
    fake.script({{"body", body}, {"delivery", delivery}, {"pieces", 5}, {"delayMs", 20}});
    const auto response = answered(perform(get("/v1/chat")));
    EXPECT_EQ(response.status, 200) << delivery;
    EXPECT_EQ(response.body, body) << delivery;
    EXPECT_FALSE(response.body_failure) << delivery;
  }
}

TEST_F(HttpClient, ChunkCallbackGetsThePiecesInsteadOfTheResponse) {
  fake.script({{"body", "abcdefghij"}, {"delivery", "slow"}, {"pieces", 5}, {"delayMs", 20}});
  std::string seen;
  int pieces = 0;
  HttpRequest request = get("/x");
  request.on_chunk = [&](std::string_view piece) {
    seen += piece;
    ++pieces;
    return true;
  };
  const auto response = answered(perform(request));
  EXPECT_EQ(seen, "abcdefghij");
  // More than one call shows that pieces are handed over as they arrive and not gathered first.
  EXPECT_GT(pieces, 1);
  EXPECT_TRUE(response.body.empty());

  fake.script({{"body", "abcdefghij"}, {"delivery", "slow"}, {"pieces", 5}, {"delayMs", 20}});
  // Refusing a piece makes curl report a write error after a 200 head, yet the result must be a
  // stop and not a response with body_failure.
  request.on_chunk = [](std::string_view) { return false; };
  EXPECT_EQ(failed(perform(request)).kind, HttpFailure::Kind::stopped);
}

TEST_F(HttpClient, TheHeadComesBeforeTheBodyAndCanRefuseIt) {
  fake.script({{"status", 206}, {"body", "abc"}, {"headers", {{"Content-Range", "bytes 0-2/3"}}}});
  std::vector<std::string> order;
  HttpRequest request = get("/x");
  // The fake is told to send "Content-Range", so finding "content-range" here also checks that
  // names are put in lower case.
  request.on_head = [&](long status, const std::vector<HttpHeader>& headers) {
    order.push_back("head " + std::to_string(status));
    for (const auto& h : headers)
      if (h.name == "content-range") order.push_back(h.value);
    return true;
  };
  request.on_chunk = [&](std::string_view piece) {
    order.push_back(std::string(piece));
    return true;
  };
  const auto response = answered(perform(request));
  EXPECT_EQ(order, (std::vector<std::string>{"head 206", "bytes 0-2/3", "abc"}));
  EXPECT_TRUE(std::any_of(response.headers.begin(), response.headers.end(),
                          [](const HttpHeader& h) { return h.name == "content-range" && h.value == "bytes 0-2/3"; }));

  fake.script({{"body", "abc"}});
  bool chunk_seen = false;
  request.on_head = [](long, const std::vector<HttpHeader>&) { return false; };
  // The assignment yields true, so a piece that did arrive would be accepted and leave its mark in
  // chunk_seen.
  request.on_chunk = [&](std::string_view) { return chunk_seen = true; };
  EXPECT_EQ(failed(perform(request)).kind, HttpFailure::Kind::stopped);
  EXPECT_FALSE(chunk_seen);
}

// An HTTP error status is a complete answer, so it comes back as a response with its body and not
// as an HttpFailure.
TEST_F(HttpClient, StatusAndBodyOfErrorAnswersComeBack) {
  fake.script({{"status", 500}, {"body", "server exploded"}});
  const auto response = answered(perform(get("/api/chat")));
  EXPECT_EQ(response.status, 500);
  EXPECT_EQ(response.body, "server exploded");
}

TEST_F(HttpClient, ABodyThatBreaksOffOrPassesTheCapIsABodyFailureAfterTheHead) {
  fake.script({{"status", 200}, {"body", "{\"content\":"}, {"delivery", "breakoff"}});
  auto response = answered(perform(get("/v1/chat")));
  EXPECT_EQ(response.status, 200);
  ASSERT_TRUE(response.body_failure);

  // The two deliveries aim at the two halves of the cap check: a Content-Length of 100 against a
  // cap of 10, and a chunked body whose length is not announced.
  for (const char* delivery : {"length", "chunked"}) {
    fake.script({{"body", std::string(100, 'z')}, {"delivery", delivery}});
    HttpRequest request = get("/big");
    request.body_cap = 10;
    response = answered(perform(request));
    EXPECT_EQ(response.status, 200) << delivery;
    EXPECT_TRUE(response.body_failure) << delivery;
  }
}

TEST_F(HttpClient, NoAnswerHeadIsAConnectionFailure) {
  // Each case ends before any response head, by a refused connection, a URL that can't be parsed
  // or a scheme outside http and https, so the status stays 0.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"closed port", "http://127.0.0.1:" + std::to_string(closed_loopback_port()) + "/"},
      {"not a URL", "http://[::1"},
      {"other scheme", "file:///etc/hostname"},
  };
  for (const auto& [name, url] : cases) {
    HttpRequest request;
    request.url = url;
    const auto failure = failed(perform(request));
    EXPECT_EQ(failure.kind, HttpFailure::Kind::connect) << name;
    EXPECT_FALSE(failure.message.empty()) << name;
  }
  fake.script({{"delivery", "close"}});
  EXPECT_EQ(failed(perform(get("/api/chat"))).kind, HttpFailure::Kind::connect);
}

TEST_F(HttpClient, ASilentServerEndsAtTheTimeLimitWhileOtherRequestsGoOn) {
  fake.script({{"path", "/silent"}, {"delivery", "hang"}});
  HttpRequest silent = get("/silent");
  silent.total_limit = milliseconds(1500);
  // std::launch::async matters: a deferred task would not start until get(), and the two requests
  // would never overlap.
  auto waiting = std::async(std::launch::async, [&] { return perform(silent); });
  // Answered while the other one waits.
  EXPECT_EQ(answered(perform(get("/api/tags"))).status, 200);
  // Still unfinished here, which holds only if the quick request returned within the other one's
  // 1500 ms.
  EXPECT_EQ(waiting.wait_for(std::chrono::seconds(0)), std::future_status::timeout);
  const auto failure = failed(waiting.get());
  EXPECT_EQ(failure.kind, HttpFailure::Kind::timeout);
  EXPECT_FALSE(failure.message.empty());
}

TEST_F(HttpClient, AStopRequestEndsAWaitingRequest) {
  fake.script({{"delivery", "hang"}});
  HttpRequest request = get("/silent");
  const auto start = std::chrono::steady_clock::now();
  // total_limit is left at zero, so this callback is what ends the request. curl may ask only
  // about once a second, so the stop can come well after 200 ms.
  request.should_stop = [&] { return std::chrono::steady_clock::now() - start > milliseconds(200); };
  EXPECT_EQ(failed(perform(request)).kind, HttpFailure::Kind::stopped);
}

// Names under .invalid never resolve, so the remote request can get a 200 only through the proxy.
// The environment belongs to the whole process, so the variable is removed before the checks,
// where a failed ASSERT would leave the test early.
TEST_F(HttpClient, ProxiesComeFromTheEnvironmentButNeverForLoopback) {
  // The fake stands in for the proxy: a request for another host reaches it as a proxy request.
  ::setenv("http_proxy", fake.url().c_str(), 1);
  HttpRequest remote;
  remote.url = "http://ai.example.invalid/v1/chat";
  const auto through_proxy = perform(remote);
  HttpRequest local;
  // Nothing listens on this port, so a connection failure shows that the request went direct;
  // through the proxy the fake would have received it, and the count below would be 2.
  local.url = "http://127.0.0.1:" + std::to_string(closed_loopback_port()) + "/api/chat";
  const auto direct = perform(local);
  ::unsetenv("http_proxy");

  EXPECT_EQ(answered(through_proxy).status, 200);
  EXPECT_EQ(failed(direct).kind, HttpFailure::Kind::connect);
  const Json sent = fake.requests();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0]["path"], "/v1/chat");
  EXPECT_EQ(sent[0]["headers"][0][1], "ai.example.invalid");
}

// 299 and 529 have no standard phrase, so only the number is expected, without a trailing space.
TEST(HttpStatus, NumberWithTheStandardPhraseOrAlone) {
  const std::vector<std::pair<long, std::string>> cases = {
      {200, "200 OK"}, {404, "404 Not Found"}, {429, "429 Too Many Requests"},
      {500, "500 Internal Server Error"}, {503, "503 Service Unavailable"}, {529, "529"}, {299, "299"},
  };
  for (const auto& [status, text] : cases) EXPECT_EQ(status_text(status), text);
}

}  // namespace
}  // namespace ormavel::net
