// Requests as the services see them, over TLS to a local fake that answers under their real names.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>

#include "stock/stock_fetch.h"
#include "stock/stock_search.h"
#include "stock/testing/fake_stock_server.h"

namespace ormavel::stock {
namespace {

using Json = nlohmann::json;
using testing::FakeStockServer;

// One server is created on first use and shared by the tests in this process, which is why the
// fixture calls clear before each of them.
FakeStockServer& fake() {
  static FakeStockServer server;
  return server;
}

// Supplies keys through the environment alone: the empty folder and the null store make read_keys
// pass over both. The lambda maps a variable name back to its service, so tests can write plain
// service names. A variable missing from the table makes at() throw.
KeySources keys_only(std::map<std::string, std::string> keys) {
  return KeySources{{}, nullptr, [keys](const std::string& variable) -> std::optional<std::string> {
                      static const std::map<std::string, std::string> kService{
                          {"UNSPLASH_ACCESS_KEY", "unsplash"}, {"PIXABAY_API_KEY", "pixabay"}, {"PEXELS_API_KEY", "pexels"}};
                      auto found = keys.find(kService.at(variable));
                      return found == keys.end() ? std::nullopt : std::optional<std::string>(found->second);
                    },
                    {}};
}

std::vector<std::string> ids(const std::vector<StockImage>& list) {
  std::vector<std::string> out;
  for (const auto& image : list) out.push_back(image.id);
  return out;
}

class StockNetTest : public ::testing::Test {
 protected:
  void SetUp() override { fake().clear(); }
};

TEST_F(StockNetTest, EachServiceIsAskedAsItsApiWants) {
  // The keyword has blanks at both ends, a space inside, a slash and a non-ASCII letter. The
  // expected queries show the ends trimmed, the space as "+", the slash as %2F and "ä" as its two
  // UTF-8 bytes, %C3%A4.
  const auto found = search_all("  night sky/ä ", 1920, fake().config(),
                                keys_only({{"unsplash", "u-key"}, {"pixabay", "p key"}, {"pexels", "x-key"}}));
  ASSERT_TRUE(std::holds_alternative<std::vector<StockImage>>(found));
  std::map<std::string, Json> by_host;
  // Keyed by host so that the checks do not depend on the order in which the requests arrived.
  for (const auto& request : fake().requests()) by_host[request.at("host")] = request;
  ASSERT_EQ(by_host.size(), 3u);
  EXPECT_EQ(by_host["api.unsplash.com"].at("path"), "/search/photos");
  EXPECT_EQ(by_host["api.unsplash.com"].at("query"), "query=night+sky%2F%C3%A4&per_page=30&orientation=landscape");
  EXPECT_EQ(by_host["api.unsplash.com"].at("authorization"), "Client-ID u-key");
  EXPECT_EQ(by_host["api.unsplash.com"].at("hostHeader"), "api.unsplash.com");
  EXPECT_EQ(by_host["pixabay.com"].at("path"), "/api/");
  // This service takes its key in the query, so the space in "p key" is encoded as well. It is
  // also the only one that is sent the minimum width.
  EXPECT_EQ(by_host["pixabay.com"].at("query"),
            "key=p+key&q=night+sky%2F%C3%A4&image_type=photo&orientation=horizontal&per_page=50&safesearch=true"
            "&min_width=1920");
  EXPECT_TRUE(by_host["pixabay.com"].at("authorization").is_null());
  EXPECT_EQ(by_host["api.pexels.com"].at("path"), "/v1/search");
  EXPECT_EQ(by_host["api.pexels.com"].at("query"), "query=night+sky%2F%C3%A4&per_page=50&orientation=landscape");
  EXPECT_EQ(by_host["api.pexels.com"].at("authorization"), "x-key");
  // The fake's photos by turns, the narrower than 1920 left out.
  EXPECT_EQ(ids(std::get<std::vector<StockImage>>(found)),
            (std::vector<std::string>{"U1", "101", "201", "U2", "202", "203"}));
}

TEST_F(StockNetTest, OnlyServicesWithAKeyAreAskedAndWithoutAnyKeyTheSearchFails) {
  const auto found = search_all("aurora", 0, fake().config(), keys_only({{"pexels", "x"}}));
  EXPECT_EQ(ids(std::get<std::vector<StockImage>>(found)), (std::vector<std::string>{"201", "202", "203"}));
  ASSERT_EQ(fake().requests().size(), 1u);
  EXPECT_EQ(fake().requests()[0].at("host"), "api.pexels.com");
  EXPECT_EQ(fake().requests()[0].at("query"), "query=aurora&per_page=50&orientation=landscape");

  const auto none = search_all("aurora", 0, fake().config(), keys_only({}));
  ASSERT_TRUE(std::holds_alternative<SearchFailure>(none));
  EXPECT_EQ(std::get<SearchFailure>(none).message, kNoKeys);
  // A blank keyword gives an empty list even without a key, so it does not end in the missing-key
  // failure that "aurora" meets above.
  EXPECT_TRUE(std::holds_alternative<std::vector<StockImage>>(search_all("   ", 0, fake().config(), keys_only({}))));
}

TEST_F(StockNetTest, AFailingServiceOnlyLosesItsOwnResults) {
  const auto all_keys = keys_only({{"unsplash", "u"}, {"pixabay", "p"}, {"pexels", "x"}});
  // The three replies fail at different steps: the first at the status check, the second when the
  // body is parsed, the third in images_of, because "hits" is an object and not an array.
  for (const Json& reply : {Json{{"host", "pixabay.com"}, {"status", 400}, {"body", "[ERROR 400] Invalid API key"}},
                            Json{{"host", "pixabay.com"}, {"body", "<html>not json"}},
                            Json{{"host", "pixabay.com"}, {"body", R"({"hits": {"a": 1}})"}}}) {
    // Cleared in each round too, because the fixture does so only once per test.
    fake().clear();
    fake().script(reply);
    const auto found = search_all("aurora", 0, fake().config(), all_keys);
    // The failed service just loses its turns: the other two alternate as U1, 201, U2, 202, and
    // 203 follows once the shorter list is used up.
    EXPECT_EQ(ids(std::get<std::vector<StockImage>>(found)),
              (std::vector<std::string>{"U1", "201", "U2", "202", "203"}))
        << reply.dump();
  }
}

TEST_F(StockNetTest, ASilentServiceCountsAsEmptyOnceItsTimeLimitPasses) {
  fake().script({{"host", "api.pexels.com"}, {"delivery", "hang"}});
  auto config = fake().config();
  // Long enough for the answering service on a busy machine; the silent one is given up on all the same.
  config.search_limit = std::chrono::seconds(5);
  const auto found = search_all("aurora", 0, config, keys_only({{"unsplash", "u"}, {"pexels", "x"}}));
  // The search still succeeds with the answering service's images; the time limit shows up only as
  // missing entries.
  EXPECT_EQ(ids(std::get<std::vector<StockImage>>(found)), (std::vector<std::string>{"U1", "U2"}));
}

/// A loopback listener that must never be reached.
struct Bystander {
  Bystander() {
    // Nothing calls accept. The kernel completes connections to a listening socket by itself, and
    // a waiting one makes the descriptor readable, which is what reached looks for.
    fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    // The port stays zero, so bind picks a free one and getsockname reads back which it was.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(fd, 4) != 0)
      throw std::runtime_error("listen");
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
  }
  ~Bystander() { ::close(fd); }
  bool reached() const {
    pollfd p{fd, POLLIN, 0};
    // Waits up to 200 ms so that a connection still on its way is noticed. When nothing connects,
    // the call takes that whole time.
    return ::poll(&p, 1, 200) > 0;
  }
  int fd = -1;
  int port = 0;
};

TEST_F(StockNetTest, AServiceAddressOfPlainHttpIsNeverConnected) {
  Bystander plain;
  auto config = fake().config();
  // Points at a live listener, so an attempted connection would be seen; with a dead port, a
  // refused connection and no attempt would look alike.
  config.pexels_api = "http://127.0.0.1:" + std::to_string(plain.port);
  config.connect_to.clear();
  config.search_limit = std::chrono::milliseconds(1000);
  const auto found = search_all("aurora", 0, config, keys_only({{"pexels", "x"}}));
  // The refused address is treated like any failing service: the search gives an empty list, not a
  // SearchFailure.
  EXPECT_TRUE(std::get<std::vector<StockImage>>(found).empty());
  EXPECT_FALSE(plain.reached());
}

TEST_F(StockNetTest, OnlyHttpsPicturesOfTheImageHostsAreFetched) {
  const auto hosts = fake().config().image_hosts;
  // The refused addresses cover, in order: plain http, an explicit port even though it is the
  // default, other letter case, a user part, a listed name that only begins a longer host, an
  // unlisted host, a listed name used as the user part, an IP address, an empty host, a missing
  // scheme, and a backslash, which a URI may not contain.
  for (const char* address : {"http://images.pexels.com/photos/1.png", "https://images.pexels.com:443/photos/1.png",
                              "https://IMAGES.PEXELS.COM/photos/1.png", "https://user@images.pexels.com/photos/1.png",
                              "https://images.pexels.com.evil/photos/1.png", "https://host.evil/photos/1.png",
                              "https://images.pexels.com@host.evil/x", "https://127.0.0.1/photos/1.png", "https:///x",
                              "images.pexels.com/photos/1.png", "https://images.pexels.com\\@evil/x"})
    EXPECT_FALSE(is_allowed_image_url(address, hosts)) << address;
  // Only scheme and authority are restricted: path, query and fragment may be anything the URI
  // syntax allows, and the path may be missing.
  for (const char* address : {"https://images.pexels.com/photos/1.png", "https://cdn.pixabay.com/x?y=1#z",
                              "https://pixabay.com", "https://images.unsplash.com/photo-1?w=1080"})
    EXPECT_TRUE(is_allowed_image_url(address, hosts)) << address;

  const auto refused = fetch_image("https://host.evil/photos/1.png", fake().config());
  EXPECT_EQ(std::get<FetchFailure>(refused).message, kNotAllowed);
  // The refusal comes before the request is sent, so the server has nothing recorded.
  EXPECT_TRUE(fake().requests().empty());
}

TEST_F(StockNetTest, AFetchGivesTheImageAsADataUrlAndRefusesRedirectsNonImagesAndOversizedOrStalledBodies) {
  const auto fetched = fetch_image("https://images.pexels.com/photos/201.png", fake().config());
  ASSERT_TRUE(std::holds_alternative<DataUrl>(fetched));
  EXPECT_TRUE(std::get<DataUrl>(fetched).text.starts_with("data:image/png;base64,iVBORw0KGgo"));

  Bystander elsewhere;
  // The redirect's target is a listener of this test, so following it would show in the last
  // check.
  const std::string there = "https://127.0.0.1:" + std::to_string(elsewhere.port) + "/x.png";
  struct Case {
    Json reply;
    std::string message_start;
  };
  // An empty message_start marks the one reply that must succeed; its upper-case type has to
  // survive unchanged into the data URL. The 2048-byte body is twice the cap set below. The
  // stalled case expects only the beginning that the download and the receive messages share, so
  // either is accepted.
  const std::vector<Case> cases{
      {{{"status", 302}, {"location", there}}, "画像のダウンロードに失敗 302 Found"},
      {{{"contentType", "text/html"}, {"body", "<html></html>"}}, "画像のダウンロードに失敗: "},
      {{{"contentType", "IMAGE/PNG"}, {"body", "x"}}, ""},
      {{{"contentType", "image/png"}, {"body", std::string(2048, 'x')}}, "画像の受信に失敗: "},
      {{{"contentType", "image/png"}, {"delivery", "stall"}, {"body", "x"}}, "画像の"},
  };
  auto config = fake().config();
  config.image_cap = 1024;
  config.fetch_limit = std::chrono::seconds(5);  // the good fetch's time on a busy machine; the stalled one waits it out
  for (const auto& c : cases) {
    // The cases are constant, so the host is added to a copy; it must match the address fetched
    // below for the scripted reply to apply.
    Json reply = c.reply;
    reply["host"] = "images.unsplash.com";
    fake().script(reply);
    const auto result = fetch_image("https://images.unsplash.com/photos/u.png", config);
    if (c.message_start.empty()) {
      ASSERT_TRUE(std::holds_alternative<DataUrl>(result)) << reply.dump();
      EXPECT_TRUE(std::get<DataUrl>(result).text.starts_with("data:IMAGE/PNG;base64,"));
      continue;
    }
    ASSERT_TRUE(std::holds_alternative<FetchFailure>(result)) << reply.dump();
    EXPECT_TRUE(std::get<FetchFailure>(result).message.starts_with(c.message_start))
        << std::get<FetchFailure>(result).message;
  }
  EXPECT_FALSE(elsewhere.reached());
}

}  // namespace
}  // namespace ormavel::stock
