#pragma once
// Shows the window's own close question (close_question.h) as a GTK dialog over the window.
#include <gtk/gtk.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace ormavel::host {

/// Asks over the window whether to close it although these programs run in it; `answered(true)`
/// when the user chose Close. Cancel is the default, and Escape or closing the dialog keeps the window.
void ask_to_close_natively(GtkWindow* window, const std::vector<std::string>& programs, std::string_view lang,
                           std::function<void(bool close)> answered);

}  // namespace ormavel::host
