// Runs in the main window while close_window_asks.sh opens more windows with the desktop's new
// window key and closes them as a window manager does. Makes the page ready for real keys, then
// waits for the script's last line, typed into this window's terminal, and answers how many
// panes this window kept.
await typeAtFirstPrompt('touch m1\r');
await waitPastIntroduction(() => onlyScreen().includes('touch m2'), 'the last step typed here');
return document.querySelectorAll('.pane-slot .pane-wrap').length;
