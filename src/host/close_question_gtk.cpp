/*
 * Shows the close question as a modal GTK dialog and reports the choice through a callback; the
 * call itself returns at once.
 */
#include "host/close_question_gtk.h"

#include "host/close_question.h"

namespace ormavel::host {

void ask_to_close_natively(GtkWindow* window, const std::vector<std::string>& programs, std::string_view lang,
                           std::function<void(bool close)> answered) {
  const CloseQuestion question = close_window_question(programs, lang);
  // Both texts go in through "%s", so a percent sign in a program's name is not read as a format.
  GtkWidget* dialog = gtk_message_dialog_new(window, GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                                             GTK_MESSAGE_WARNING, GTK_BUTTONS_NONE, "%s", question.title.c_str());
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", question.message.c_str());
  gtk_dialog_add_button(GTK_DIALOG(dialog), question.cancel.c_str(), GTK_RESPONSE_CANCEL);
  gtk_dialog_add_button(GTK_DIALOG(dialog), question.close.c_str(), GTK_RESPONSE_ACCEPT);
  // Enter then keeps the window open.
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
  g_signal_connect_data(
      dialog, "response", G_CALLBACK(+[](GtkDialog* shown, int response, gpointer data) {
        // Copied out first, because destroying the dialog drops the signal handler and deletes the
        // original.
        const auto done = *static_cast<std::function<void(bool)>*>(data);
        gtk_window_destroy(GTK_WINDOW(shown));  // frees data
        // Only the close button counts as yes; dismissing the dialog in another way means no.
        done(response == GTK_RESPONSE_ACCEPT);
      }),
      new std::function<void(bool)>(std::move(answered)),
      [](gpointer data, GClosure*) { delete static_cast<std::function<void(bool)>*>(data); }, GConnectFlags(0));
  gtk_window_present(GTK_WINDOW(dialog));
}

}  // namespace ormavel::host
