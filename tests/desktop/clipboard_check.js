// Copy, paste and the primary selection of the desktop window, through the display's real
// clipboards: the pane's own shell runs xclip, another X client, to read what the window copied
// and to offer what the window pastes. Returns the failed checks.
// The focused pane (the page may have restored an earlier run's split): keys and pastes go to it.
const pane = () => document.querySelector('.pane-slot .terminal-pane-focused');
const screen = () => pane()?.querySelector('.xterm-rows')?.innerText ?? '';
const waitForScreen = async (pattern, what) => {
  const seen = await until(() => { loseWebgl(); return pattern.test(screen()); });
  check(seen, `timed out waiting for ${what}: ${JSON.stringify(screen().slice(-400))}`);
  return seen;
};
const input = () => pane().querySelector('.xterm-helper-textarea');
const type = (text) => {
  input().focus();
  input().dispatchEvent(new InputEvent('input', { data: text, inputType: 'insertText', bubbles: true }));
};
const press = (key, code) =>
  input().dispatchEvent(new KeyboardEvent('keydown', { key, code, ctrlKey: true, shiftKey: true, bubbles: true }));
const middleClick = () => {
  const target = pane().querySelector('.xterm-screen');
  const box = target.getBoundingClientRect();
  const at = { clientX: box.left + 20, clientY: box.top + 20, button: 1, buttons: 4, bubbles: true, cancelable: true };
  target.dispatchEvent(new MouseEvent('mousedown', at));
  target.dispatchEvent(new MouseEvent('mouseup', { ...at, buttons: 0 }));
};

await waitForScreen(/[$#]\s*$/, 'the prompt');
type('echo desk-$((5*5))\r');
await waitForScreen(/^desk-25$/m, 'the marker');

// Select all puts the screen in the primary selection; copy puts it on the clipboard.
press('A', 'KeyA');
press('C', 'KeyC');
type('echo copied-$(xclip -o -selection clipboard | grep -c "^desk-25$") primary-$(xclip -o -selection primary | grep -c "^desk-25$")\r');
await waitForScreen(/^copied-\d+ primary-\d+$/m, 'what xclip read');
check(/^copied-1 primary-1$/m.test(screen()), `xclip read: ${screen().match(/^copied-.*$/m)}`);

// Another program's text, offered once xclip answers with it.
const offer = async (selection, text, mark) => {
  type(`printf %s ${text} | xclip -selection ${selection}; until [ "$(xclip -o -selection ${selection})" = ${text} ]; do sleep 0.1; done; echo ${mark}-$((1+1))\r`);
  await waitForScreen(new RegExp(`^${mark}-2$`, 'm'), `xclip offering the ${selection}`);
};
// Types a word, then pastes after it; Return once the pasted text shows at the prompt.
const pasteAfter = async (word, paste, text) => {
  type(`echo ${word}`);
  paste();
  if (await waitForScreen(new RegExp(`${word}${text}\\s*$`), `${text} pasted at the prompt`)) type('\r');
  await waitForScreen(new RegExp(`^${word}${text}$`, 'm'), `the command with ${text} to run`);
};

// Paste takes another program's clipboard text to the prompt.
await offer('clipboard', 'outside-77', 'offered');
await pasteAfter('pasted-', () => press('V', 'KeyV'), 'outside-77');

// A middle click pastes another program's primary selection.
await offer('primary', 'prim-88', 'selected');
await pasteAfter('middle-', middleClick, 'prim-88');
return failures;
