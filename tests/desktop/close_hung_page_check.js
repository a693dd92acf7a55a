// Runs in the main window while close_hung_page.sh closes it as a window manager does: starts a
// long program in the pane, opens a second window once the script types "hang now" (so that this
// window is not the last), and then stops answering, as a hung page does.
await typeAtFirstPrompt('touch m1; sleep 1008\r');
await waitPastIntroduction(() => onlyScreen().includes('hang now'), 'the signal to hang');
await call('new_window');
for (;;) {}
