// Runs in the main window while close_asks.sh presses the desktop window's close key with
// xdotool: the pane's shell runs a long program, so the key asks first; Cancel keeps the pane,
// its program and the keyboard in the terminal.
const input = await typeAtFirstPrompt('touch m1; sleep 1005\r');
await waitPastIntroduction(() => document.querySelector('.confirm-dialog'), 'the close question');
const asked = [document.querySelector('.confirm-title').textContent, document.querySelector('.confirm-message').textContent];
document.querySelector('.confirm-dialog .confirm-cancel').click();
await waitPastIntroduction(() => !document.querySelector('.confirm-dialog') && document.activeElement === input, 'the terminal with the keyboard');
return [...asked, document.querySelectorAll('.pane-slot .pane-wrap').length];
