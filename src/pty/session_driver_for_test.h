/*
 * Turns page commands into blocking calls, and the events the fake window has recorded into
 * answers about one session. A command goes through the dispatcher with a responder that settles a
 * promise, and the caller waits on its future. Output and exits are worked out afresh at each
 * question from a copy of the event list, taken under the window's mutex because events can arrive
 * while a test is looking.
 */
#pragma once
// Tests drive sessions through the page's commands and read the events the sessions send.
#include <algorithm>
#include <chrono>
#include <functional>
#include <future>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "base/testing/eventually.h"
#include "codec/base64.h"
#include "core/dispatcher.h"
#include "host/testing/fake_window_host.h"

namespace ormavel::pty::testing {

using namespace std::chrono_literals;
using host::Json;

struct Reply {
  bool ok = false;
  Json value;
};

inline std::string base64_of(std::string_view text) {
  return codec::base64_encode({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

using base::testing::eventually;

class SessionDriver {
 public:
  SessionDriver(core::Dispatcher& dispatcher, host::testing::FakeWindowHost& windows)
      : dispatcher_(dispatcher), windows_(windows) {}

  Reply call(std::string command, Json args, std::string window = "main") {
    // Held by the responder as well as this frame, so the promise stays alive whichever of them
    // lets go last.
    auto settled = std::make_shared<std::promise<Reply>>();
    host::Invoke invoke{std::move(command), std::move(args), std::move(window),
                        host::Responder([settled](bool ok, Json value) { settled->set_value({ok, std::move(value)}); })};
    EXPECT_TRUE(dispatcher_.dispatch(invoke, windows_));
    // Blocks until the responder has run, whether that happens inside dispatch or later on another
    // thread.
    return settled->get_future().get();
  }

  Reply type(std::uint32_t id, std::string_view text) { return call("pty_write", {{"id", id}, {"data", base64_of(text)}}); }

  /// Every "pty://output" event of the session, decoded and joined.
  std::string output_of(std::uint32_t id) {
    std::string output;
    for (const auto& e : events_of(id)) {
      if (e.event != "pty://output") continue;
      const auto bytes = codec::base64_decode(e.payload["data"].get<std::string>());
      output.append(bytes->begin(), bytes->end());
    }
    return output;
  }

  // Returns copies in the order of arrival, so callers can decode and search them without holding
  // the window's mutex.
  std::vector<host::testing::EmittedEvent> events_of(std::uint32_t id) {
    std::lock_guard lock(windows_.mutex);
    std::vector<host::testing::EmittedEvent> picked;
    std::copy_if(windows_.events.begin(), windows_.events.end(), std::back_inserter(picked),
                 [id](const auto& e) { return e.payload["id"] == id; });
    return picked;
  }

  // A count rather than a flag, so a test can tell one exit event from a repeated one.
  std::size_t exits_of(std::uint32_t id) {
    const auto events = events_of(id);
    return static_cast<std::size_t>(
        std::count_if(events.begin(), events.end(), [](const auto& e) { return e.event == "pty://exit"; }));
  }
  bool exited(std::uint32_t id) { return exits_of(id) > 0; }

  /// Waits until the session has printed text (after the typed command's own echo).
  bool printed(std::uint32_t id, const std::string& text) {
    // The output is joined anew at each try, so text split over two events is still found: "hel"
    // and then "lo" match "hello".
    return eventually([&] { return output_of(id).find(text) != std::string::npos; });
  }

 private:
  core::Dispatcher& dispatcher_;
  host::testing::FakeWindowHost& windows_;
};

}  // namespace ormavel::pty::testing
