/*
 * Runs one blocking HTTP request on a libcurl handle of its own and sorts the outcome into an
 * answer or a failure. perform sets the options, then curl calls the header, body and progress
 * callbacks while the transfer runs. on_header and on_body share a Transfer, where they note why
 * they ended it, because curl's result code alone can't tell an oversized body from a receiver
 * that stopped. Once a status has arrived, a broken body is still an answer, with body_failure
 * set; time limits and stops are failures.
 */
#include "net/http_client.h"

#include <curl/curl.h>

#include <cstdlib>
#include <memory>
#include <mutex>

namespace ormavel::net {
namespace {

struct Transfer {
  const HttpRequest* request = nullptr;
  CURL* curl = nullptr;
  std::string body;
  std::optional<std::string> refused_body;  ///< why the body was cut short by us
  bool stopped_by_receiver = false;
  long head_status = 0;
  std::vector<HttpHeader> headers;
};

std::string trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t\r\n");
  return std::string(text.substr(first, last - first + 1));
}

/// One line of a response head: a status line starts a new head (a 1xx or an earlier response),
/// the empty line ends it and hands it to on_head.
std::size_t on_header(char* data, std::size_t, std::size_t size, void* user) {
  auto& t = *static_cast<Transfer*>(user);
  const std::string_view line(data, size);
  if (line.starts_with("HTTP/")) {
    // Dropping the earlier head keeps the headers of a 1xx out of the final response.
    t.headers.clear();
    const auto space = line.find(' ');
    // "HTTP/1.1 404 Not Found" has its first space at index 8, so the three characters from index
    // 9 give 404; a line without a space gives 0.
    t.head_status = space == std::string_view::npos ? 0 : std::atol(std::string(line.substr(space + 1, 3)).c_str());
    return size;
  }
  if (const auto colon = line.find(':'); colon != std::string_view::npos) {
    std::string name = trimmed(line.substr(0, colon));
    for (char& ch : name) ch = static_cast<char>(ch >= 'A' && ch <= 'Z' ? ch - 'A' + 'a' : ch);
    t.headers.push_back({std::move(name), trimmed(line.substr(colon + 1))});
    return size;
  }
  // A 1xx head has a status below 200, so on_head is not called for it. Returning 0 for a line
  // that has bytes makes curl fail the transfer, and the flag lets perform report that as a stop.
  if (trimmed(line).empty() && t.head_status >= 200 && t.request->on_head && !t.request->on_head(t.head_status, t.headers)) {
    t.stopped_by_receiver = true;
    return 0;
  }
  return size;
}

std::size_t on_body(char* data, std::size_t, std::size_t size, void* user) {
  auto& t = *static_cast<Transfer*>(user);
  const std::uint64_t cap = t.request->body_cap;
  curl_off_t announced = -1;
  curl_easy_getinfo(t.curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
  // announced stays negative when the length is unknown. With a cap of 10, an announced 100 is
  // refused at the first piece; without a length, 8 bytes already kept plus a piece of 4 are
  // refused before the piece is stored.
  if ((announced > 0 && static_cast<std::uint64_t>(announced) > cap) || t.body.size() + size > cap) {
    t.refused_body = "the body is larger than " + std::to_string(cap) + " bytes";
    return 0;
  }
  if (t.request->on_chunk) {
    if (!t.request->on_chunk(std::string_view(data, size))) {
      t.stopped_by_receiver = true;
      return 0;
    }
    return size;
  }
  t.body.append(data, size);
  return size;
}

int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  const auto& request = *static_cast<const HttpRequest*>(user);
  // A non-zero result makes curl end with CURLE_ABORTED_BY_CALLBACK, which perform reports as
  // stopped.
  return request.should_stop && request.should_stop() ? 1 : 0;
}

/// The environment's no-proxy list with loopback added: a local server is never reached through
/// a proxy (setting the list replaces the environment's, so that one is kept).
std::string no_proxy_list() {
  const char* env = std::getenv("no_proxy");
  if (!env || !*env) env = std::getenv("NO_PROXY");
  std::string list = env ? env : "";
  // curl takes "*" to mean every host only when it stands alone, so nothing may be appended to it.
  if (list == "*") return list;
  if (!list.empty()) list += ',';
  return list + "localhost,127.0.0.0/8,::1";
}

struct HeaderList {
  curl_slist* list = nullptr;
  ~HeaderList() { curl_slist_free_all(list); }
  bool add(const std::string& line) {
    // On failure curl_slist_append returns null and leaves the old list intact, so list must keep
    // its value for the destructor to free.
    curl_slist* next = curl_slist_append(list, line.c_str());
    if (!next) return false;
    list = next;
    return true;
  }
};

}  // namespace

std::variant<HttpResponse, HttpFailure> perform(const HttpRequest& request) {
  static std::once_flag curl_ready;
  std::call_once(curl_ready, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> handle(curl_easy_init(), curl_easy_cleanup);
  if (!handle) return HttpFailure{HttpFailure::Kind::connect, "cannot start an HTTP request"};
  CURL* c = handle.get();

  HeaderList headers;
  for (const auto& h : request.headers)
    if (!headers.add(h.name + ": " + h.value)) return HttpFailure{HttpFailure::Kind::connect, "out of memory"};
  // curl would otherwise add "Expect: 100-continue" to larger bodies and wait for the server.
  if (!headers.add("Expect:")) return HttpFailure{HttpFailure::Kind::connect, "out of memory"};

  Transfer t;
  t.request = &request;
  t.curl = c;
  char error_text[CURL_ERROR_SIZE] = {};
  const std::string no_proxy = no_proxy_list();

  curl_easy_setopt(c, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, request.https_only ? "https" : "http,https");
  curl_easy_setopt(c, CURLOPT_VERBOSE, 0L);
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error_text);
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(c, CURLOPT_NOPROXY, no_proxy.c_str());
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(request.connect_limit.count()));
  curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(request.total_limit.count()));
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.list);
  HeaderList connect_to;
  for (const auto& line : request.connect_to)
    if (!connect_to.add(line)) return HttpFailure{HttpFailure::Kind::connect, "out of memory"};
  if (connect_to.list) curl_easy_setopt(c, CURLOPT_CONNECT_TO, connect_to.list);
  if (!request.ca_file.empty()) curl_easy_setopt(c, CURLOPT_CAINFO, request.ca_file.c_str());
  if (request.method == HttpRequest::Method::post) {
    curl_easy_setopt(c, CURLOPT_POST, 1L);
    // curl does not copy these bytes, so request must outlive the transfer. The explicit size
    // below lets the body hold zero bytes.
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, request.body.data());
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
  }
  curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, on_header);
  curl_easy_setopt(c, CURLOPT_HEADERDATA, &t);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, on_body);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);
  curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, on_progress);
  curl_easy_setopt(c, CURLOPT_XFERINFODATA, &request);
  curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);

  const CURLcode rc = curl_easy_perform(c);
  const std::string cause = error_text[0] ? error_text : curl_easy_strerror(rc);
  // Checked before the status, so a limit that passes midway through a body gives a timeout and
  // not a body_failure.
  if (rc == CURLE_OPERATION_TIMEDOUT) return HttpFailure{HttpFailure::Kind::timeout, cause};
  if (rc == CURLE_ABORTED_BY_CALLBACK || t.stopped_by_receiver)
    return HttpFailure{HttpFailure::Kind::stopped, "the request was stopped"};

  long status = 0;
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
  // No status means no response head came, as with a failed connection, a refused scheme or a
  // malformed URL.
  if (status == 0) return HttpFailure{HttpFailure::Kind::connect, cause};
  HttpResponse response;
  response.status = status;
  const char* content_type = nullptr;
  if (curl_easy_getinfo(c, CURLINFO_CONTENT_TYPE, &content_type) == CURLE_OK && content_type)
    response.content_type = content_type;
  response.headers = std::move(t.headers);
  response.body = std::move(t.body);
  // A refused body also leaves rc as a write error, so the text about the cap has to be chosen
  // first.
  if (t.refused_body) response.body_failure = t.refused_body;
  else if (rc != CURLE_OK) response.body_failure = cause;
  return response;
}

}  // namespace ormavel::net
