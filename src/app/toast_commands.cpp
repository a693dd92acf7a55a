/*
 * Carries notices from workspace windows to one shared toast window and back. A push remembers the
 * corner and sender, then both queues and emits the notice: the event reaches a page that is
 * already listening, while a page still loading collects the queue with toast_ready. The page then
 * reports its height through toast_layout, which places or hides the window, and toast_open leads
 * from a notice to the pane that sent it.
 */
#include "app/toast_commands.h"

#include <algorithm>

#include "app/toast_state.h"

namespace ormavel::app {
namespace {

using core::CallContext;
using core::CommandResult;
using host::Json;

bool is_open(host::WindowHost& windows, const std::string& label) {
  const auto labels = windows.labels();
  return std::find(labels.begin(), labels.end(), label) != labels.end();
}

CommandResult push(CallContext& c, const std::string& placement, Json notice) {
  // Both arguments are checked before anything is stored, so a bad placement or notice leaves the
  // previous corner and sender in place.
  const auto corner = host::parse_toast_corner(placement);
  if (!corner) return CommandResult::fail("通知の場所が正しくありません");
  if (!notice.is_object()) return CommandResult::fail("notice: expected an object");
  c.state.get<ToastState>().set(*corner, c.window);
  if (auto error = c.windows.ensure_toast_window()) return CommandResult::fail(*error);
  // The calling window's label replaces any source the notice carried, and toast_open later needs
  // that label to find its way back.
  notice["source"] = c.window;
  notice["placement"] = placement;
  auto& pending = c.state.get<PendingToasts>();
  // Queued before the emit, so a page that starts up in between still finds the notice.
  const auto ticket = pending.push(notice);
  if (auto error = c.windows.emit_toast(c.window, notice)) {
    // The caller falls back to another kind of notice; this one must not turn up later as well.
    pending.remove(ticket);
    return CommandResult::fail(*error);
  }
  return nullptr;
}

// A layout call shows that the page is running, so the queued copies are dropped first, whatever
// the height. Left in place, they would be handed out again by a later toast_ready.
CommandResult layout(CallContext& c, double height) {
  (void)c.state.get<PendingToasts>().take();
  if (!is_open(c.windows, "toast")) return nullptr;
  if (height <= 0) {
    c.windows.hide_toast();
    return nullptr;
  }
  // The source stays empty until the first push, and without it there is no screen to choose.
  const auto [corner, source] = c.state.get<ToastState>().get();
  if (!source) return nullptr;
  const auto area = c.windows.work_area_of(*source);
  if (!area) return CommandResult::fail("画面の大きさが分かりません");
  if (auto error = c.windows.show_toast(host::toast_frame(corner, *area, height))) return CommandResult::fail(*error);
  return nullptr;
}

}  // namespace

void register_toast_commands(core::Dispatcher& dispatcher) {
  dispatcher.add_async<std::string, Json>("toast_push", {"placement", "notice"}, push);
  dispatcher.add_sync<>("toast_ready", {}, [](CallContext& c) -> CommandResult {
    return c.state.get<PendingToasts>().take();
  });
  dispatcher.add_sync<double>("toast_layout", {"height"}, layout);
  dispatcher.add_sync<std::string, std::uint32_t>(
      "toast_open", {"source", "paneId"}, [](CallContext& c, const std::string& source, std::uint32_t pane) -> CommandResult {
        // A source window closed in the meantime counts as success with nothing done.
        // WindowCounter does not reuse labels, so the label of a closed extra window does not lead
        // to a newer one.
        if (!is_open(c.windows, source)) return nullptr;
        c.windows.emit_to(source, "toast://open-pane", pane);
        c.windows.focus(source);
        return nullptr;
      });
}

}  // namespace ormavel::app
