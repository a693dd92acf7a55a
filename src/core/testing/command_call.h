#pragma once
// Calling a registered command as a page would, for tests of command handlers.
#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <string>
#include <utility>

#include "core/dispatcher.h"
#include "host/window_host.h"

namespace ormavel::core::testing {

struct Answer {
  bool ok = false;
  Json value;
};

/// Calls name from the window labelled window and waits for its answer; an unknown command fails the test.
inline Answer call_command(Dispatcher& dispatcher, host::WindowHost& windows, const std::string& window,
                           const std::string& name, Json args) {
  auto promise = std::make_shared<std::promise<Answer>>();
  auto future = promise->get_future();
  host::Invoke inv{name, std::move(args), window,
                   host::Responder([promise](bool ok, Json v) { promise->set_value({ok, std::move(v)}); })};
  if (!dispatcher.dispatch(inv, windows)) {
    ADD_FAILURE() << "no command " << name;
    return {};
  }
  return future.get();
}

}  // namespace ormavel::core::testing
