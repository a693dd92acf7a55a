// Runs in the main window while menu_gestures.sh works the real window with xdotool. Each step
// ends with a shell command that leaves a mark file in the home folder, which the shell script
// waits for before its next key or click.
const shown = (el) => el.getClientRects().length > 0 && getComputedStyle(el).visibility !== 'hidden' &&
  (el.checkVisibility ? el.checkVisibility({ visibilityProperty: true }) : true);
const panes = () => [...document.querySelectorAll('.pane-slot .pane-wrap')].filter(shown);
const screenOf = (pane) => pane?.querySelector('.xterm-rows')?.innerText ?? '';
const tabs = () => document.querySelectorAll('[role="tab"]').length;
const waitForPage = (ok, what) => waitFor(() => { skipIntroduction(); return ok(); }, what, () => panes().map(screenOf));
const prompted = (pane) => /[$#]\s*$/.test(screenOf(pane));
// Types into the element that has the keyboard, which must be a terminal's input.
const type = (text) => {
  const input = document.activeElement;
  if (!input?.classList.contains('xterm-helper-textarea')) throw new Error(`typing into ${input?.className}`);
  input.dispatchEvent(new InputEvent('input', { data: text, inputType: 'insertText' }));
};
// Ctrl+C, then the prompt: input typed before it would be dropped with the interrupted line.
const interrupt = async (pane) => {
  type('\x03');
  await waitForPage(() => prompted(pane), 'the prompt after Ctrl+C');
};
const result = {};

await waitForPage(() => panes().length === 1 && prompted(panes()[0]), 'the first prompt');
panes()[0].querySelector('.xterm-helper-textarea').focus();

// F10 and Alt+X typed by the user reach the program in the pane, not the menu bar.
type('touch m1; cat -v\r');
await waitForPage(() => screenOf(panes()[0]).includes('^[x'), 'F10 and Alt+X in cat -v');
result.keys = /\^\[\[21~/.test(screenOf(panes()[0])) && /\^\[x/.test(screenOf(panes()[0]));
await interrupt(panes()[0]);
type('touch m2\r');

// The menu's New Tab adds a tab, whose terminal takes the keyboard.
await waitForPage(() => tabs() === 2 && panes().length === 1 && prompted(panes()[0]), 'a second tab');
await waitForPage(() => document.activeElement?.classList.contains('xterm-helper-textarea'), 'the new terminal focused');
result.newTab = tabs();

// With a program running, Quit from the menu, then Ctrl+Shift+Q, ask first.
const asked = async () => {
  await waitForPage(() => document.querySelector('.confirm-dialog'), 'the quit question');
  const title = document.querySelector('.confirm-title').textContent;
  document.querySelector('.confirm-dialog .confirm-cancel').click();
  await waitForPage(() => !document.querySelector('.confirm-dialog') &&
    document.activeElement?.classList.contains('xterm-helper-textarea'), 'the question gone');
  return title;
};
type('touch m3; sleep 60\r');
result.menuQuit = await asked();
await interrupt(panes()[0]);
type('touch m4; sleep 60\r');
result.keyQuit = await asked();
await interrupt(panes()[0]);

// A Control double-click on the left of two panes expands it, in this window, while another
// window has the focus.
window.dispatchEvent(new KeyboardEvent('keydown', { key: '|', code: 'Backslash', ctrlKey: true, shiftKey: true, bubbles: true }));
await waitForPage(() => panes().length === 2 && panes().every(prompted), 'two panes');
const left = panes().sort((a, b) => a.getBoundingClientRect().x - b.getBoundingClientRect().x)[0];
await call('new_window');
type('touch m5\r');
await waitForPage(() => panes().length === 1, 'one pane expanded');
result.expanded = panes()[0] === left;
// In a fixed order: the object's keys may come back in any order.
return [result.keys, result.newTab, result.menuQuit, result.keyQuit, result.expanded];
