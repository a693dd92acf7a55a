/*
 * Answers the built-in operations a page may call. handle_builtin first checks the window's label
 * against the granted patterns, then tries the identity names, the plain notice and last the table
 * of operations. The first two stand outside the table because they need the AppContext, while a
 * table entry gets only the call and the window host. When it returns true, the call has been
 * settled or, for a clipboard read, its responder handed to the window host; when it returns
 * false, the responder is untouched and the caller must answer.
 */
#include "host/builtins.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>

#include "host/system_opener.h"

namespace ormavel::host {
namespace {

using Op = std::function<void(Invoke&, WindowHost&)>;

// A missing key and a value that is not text both give an empty string, so a body of 3 reads as ""
// and the operation still runs.
std::string text_arg(const Json& args, const char* key) {
  auto it = args.find(key);
  return it != args.end() && it->is_string() ? it->get<std::string>() : std::string();
}

Op read_text_of(Clipboard which) {
  return [which](Invoke& i, WindowHost& w) {
    // The callback holds its own copy of the responder, since the host may call it after this
    // Invoke is gone. No text becomes JSON null, which the page can tell from an empty string.
    w.read_clipboard_text(which, [responder = i.responder](std::optional<std::string> text) {
      responder.resolve(text ? Json(std::move(*text)) : Json());
    });
  };
}

Op write_text_to(Clipboard which) {
  return [which](Invoke& i, WindowHost& w) {
    w.write_clipboard_text(which, text_arg(i.args, "text"));
    i.responder.resolve(nullptr);
  };
}

// Built on the first call and then shared. The keys are views of string literals, which last as
// long as the program; a key made from a temporary string would dangle.
const std::unordered_map<std::string_view, Op>& operations() {
  static const std::unordered_map<std::string_view, Op> ops{
      {"builtin.event.emit",
       [](Invoke& i, WindowHost& w) {
         // A missing payload is sent as null.
         w.emit_all(text_arg(i.args, "event"), i.args.value("payload", Json()));
         i.responder.resolve(nullptr);
       }},
      {"builtin.event.emit_to",
       [](Invoke& i, WindowHost& w) {
         w.emit_to(text_arg(i.args, "target"), text_arg(i.args, "event"), i.args.value("payload", Json()));
         i.responder.resolve(nullptr);
       }},
      {"builtin.window.start_dragging",
       [](Invoke& i, WindowHost& w) {
         // The window is the caller's own, never one named in the arguments, so a page cannot drag
         // another window. emit_to differs: its target comes from the page.
         w.start_dragging(i.window);
         i.responder.resolve(nullptr);
       }},
      {"builtin.window.toggle_maximize",
       [](Invoke& i, WindowHost& w) {
         w.toggle_maximize(i.window);
         i.responder.resolve(nullptr);
       }},
      {"builtin.clipboard.read_text", read_text_of(Clipboard::standard)},
      {"builtin.clipboard.write_text", write_text_to(Clipboard::standard)},
      {"builtin.clipboard.read_primary_text", read_text_of(Clipboard::primary)},
      {"builtin.clipboard.write_primary_text", write_text_to(Clipboard::primary)},
      // Desktop notifications need no per-app grant on Linux.
      {"builtin.notification.is_permission_granted", [](Invoke& i, WindowHost&) { i.responder.resolve(true); }},
      {"builtin.notification.request_permission",
       [](Invoke& i, WindowHost&) { i.responder.resolve("granted"); }},
      {"builtin.opener.open_url",
       [](Invoke& i, WindowHost&) {
         const std::string url = text_arg(i.args, "url");
         // Must come before the system is asked to open anything. A missing url arrives here as an
         // empty string and is refused too.
         if (!opener_may_open(url)) return i.responder.reject("opening " + url + " is not allowed");
         if (auto error = open_with_system(url)) return i.responder.reject(*error);
         i.responder.resolve(nullptr);
       }},
      {"builtin.opener.reveal_item_in_dir",
       [](Invoke& i, WindowHost&) {
         if (auto error = reveal_in_folder(text_arg(i.args, "path"))) return i.responder.reject(*error);
         i.responder.resolve(nullptr);
       }},
      {"builtin.process.restart",
       [](Invoke& i, WindowHost& w) {
         // Answered first, because the restart may end the run before a later answer could go out.
         i.responder.resolve(nullptr);
         w.request_restart();
       }},
  };
  return ops;
}

/// The application's identity, as the context holds it.
std::optional<std::string> identity(std::string_view command, const AppContext& context) {
  // Nothing returned means that the command is not an identity name; an empty version would still
  // count as an answer.
  if (command == "builtin.app.version") return context.version;
  if (command == "builtin.app.name") return context.product_name;
  if (command == "builtin.app.identifier") return context.identifier;
  return std::nullopt;
}

/// The plain desktop notice; its permission is always granted here.
void notify(Invoke& inv, const AppContext& context) {
  // The notifier is optional. Without one the call is rejected here but still counts as handled.
  if (!context.plain_notice) return inv.responder.reject("desktop notices are not available");
  if (auto error =
          context.plain_notice(text_arg(inv.args, "title"), text_arg(inv.args, "body"), text_arg(inv.args, "sound")))
    return inv.responder.reject(*error);
  inv.responder.resolve(nullptr);
}

}  // namespace

// With "w*", the star is cut and "w" compared as a prefix: "w2" and "w" itself match, "x1" does
// not. A lone "*" matches every label, a star elsewhere is an ordinary character, and an empty
// list grants nothing.
bool window_is_granted(std::string_view label, const std::vector<std::string>& granted) {
  return std::any_of(granted.begin(), granted.end(), [label](std::string_view pattern) {
    return pattern.ends_with('*') ? label.starts_with(pattern.substr(0, pattern.size() - 1)) : label == pattern;
  });
}

bool handle_builtin(Invoke& inv, WindowHost& windows, const AppContext& context) {
  // Checked before the name is looked at, so a window without a grant cannot even read the
  // version.
  if (!window_is_granted(inv.window, context.granted_windows)) return false;
  if (auto answer = identity(inv.command, context)) {
    inv.responder.resolve(std::move(*answer));
    return true;
  }
  if (inv.command == "builtin.notification.notify") {
    notify(inv, context);
    return true;
  }
  const auto& ops = operations();
  auto it = ops.find(inv.command);
  if (it == ops.end()) return false;
  it->second(inv, windows);
  // True means handled, not successful: the operation may have rejected the call.
  return true;
}

}  // namespace ormavel::host
