// A GTK 4 window whose whole area drags the files named on the command line, offered as a file
// manager offers them (a GdkFileList, which GTK also gives as text/uri-list), or with --picture the
// picture in one file, offered as an image viewer offers it (a GdkTexture, as image data only).
// Prints "ready" once shown, then "dropped" or "cancelled" when a drag ends.
// Usage: drag_files FILE... | drag_files --picture FILE
#include <gtk/gtk.h>
#include <stdio.h>

static gboolean as_picture;

static GdkContentProvider *on_prepare(GtkDragSource *source, double x, double y, gpointer files) {
  (void)source, (void)x, (void)y;
  if (as_picture) {
    GdkTexture *picture = gdk_texture_new_from_file(G_FILE(((GSList *)files)->data), NULL);
    if (!picture) return NULL;
    GdkContentProvider *content = gdk_content_provider_new_typed(GDK_TYPE_TEXTURE, picture);
    g_object_unref(picture);
    return content;
  }
  GdkFileList *list = gdk_file_list_new_from_list(files);
  GdkContentProvider *content = gdk_content_provider_new_typed(GDK_TYPE_FILE_LIST, list);
  g_boxed_free(GDK_TYPE_FILE_LIST, list);
  return content;
}

static void on_end(GtkDragSource *source, GdkDrag *drag, gboolean delete_data, gpointer data) {
  (void)source, (void)drag, (void)delete_data, (void)data;
  puts("dropped");
  fflush(stdout);
}

static gboolean on_cancel(GtkDragSource *source, GdkDrag *drag, GdkDragCancelReason reason, gpointer data) {
  (void)source, (void)drag, (void)data;
  printf("cancelled %d\n", reason);
  fflush(stdout);
  return FALSE;
}

static void on_map(GtkWidget *widget, gpointer data) {
  (void)widget, (void)data;
  puts("ready");
  fflush(stdout);
}

static void on_activate(GtkApplication *app, gpointer files) {
  GtkWidget *window = gtk_application_window_new(app);
  gtk_window_set_title(GTK_WINDOW(window), "drag files");
  gtk_window_set_default_size(GTK_WINDOW(window), 200, 120);
  GtkWidget *label = gtk_label_new("drag me");
  GtkDragSource *source = gtk_drag_source_new();
  gtk_drag_source_set_actions(source, GDK_ACTION_COPY);
  g_signal_connect(source, "prepare", G_CALLBACK(on_prepare), files);
  g_signal_connect(source, "drag-end", G_CALLBACK(on_end), NULL);
  g_signal_connect(source, "drag-cancel", G_CALLBACK(on_cancel), NULL);
  gtk_widget_add_controller(label, GTK_EVENT_CONTROLLER(source));
  gtk_window_set_child(GTK_WINDOW(window), label);
  g_signal_connect(window, "map", G_CALLBACK(on_map), NULL);
  gtk_window_present(GTK_WINDOW(window));
}

int main(int argc, char **argv) {
  GSList *files = NULL;
  as_picture = argc > 1 && g_str_equal(argv[1], "--picture");
  for (int i = argc - 1; i >= (as_picture ? 2 : 1); i--) files = g_slist_prepend(files, g_file_new_for_path(argv[i]));
  GtkApplication *app = gtk_application_new(NULL, G_APPLICATION_NON_UNIQUE);
  g_signal_connect(app, "activate", G_CALLBACK(on_activate), files);
  char *none[] = {argv[0], NULL};
  int status = g_application_run(G_APPLICATION(app), 1, none);
  g_slist_free_full(files, g_object_unref);
  g_object_unref(app);
  return status;
}
