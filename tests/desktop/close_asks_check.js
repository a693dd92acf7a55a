// Runs in the main window while close_asks.sh presses the desktop window's close key with
// xdotool: the pane's shell runs a long program, so the key asks first; Cancel keeps the pane,
// its program and the keyboard in the terminal.
const screen = () => document.querySelector('.pane-wrap .xterm-rows')?.innerText ?? '';
const panes = () => document.querySelectorAll('.pane-slot .pane-wrap').length;
const skipIntroduction = () =>
  [...document.querySelectorAll('button')].find((b) => /^(Skip|スキップ)$/.test(b.textContent.trim()))?.click();
const waitForPage = (ok, what) => waitFor(() => { skipIntroduction(); return ok(); }, what, screen);

await waitForPage(() => panes() === 1 && /[$#]\s*$/.test(screen()), 'the prompt');
const input = document.querySelector('.pane-wrap .xterm-helper-textarea');
input.focus();
input.dispatchEvent(new InputEvent('input', { data: 'touch m1; sleep 1005\r', inputType: 'insertText' }));
await waitForPage(() => document.querySelector('.confirm-dialog'), 'the close question');
const asked = [document.querySelector('.confirm-title').textContent, document.querySelector('.confirm-message').textContent];
document.querySelector('.confirm-dialog .confirm-cancel').click();
await waitForPage(() => !document.querySelector('.confirm-dialog') && document.activeElement === input, 'the terminal with the keyboard');
return [...asked, panes()];
