// Runs in the main window while panes_drawn.sh switches tabs and zooms with real keys and reads
// the screen. The panes keep their WebGL renderer here: what is tested is how they draw. Each step
// ends with a shell command that leaves a mark file in the home folder, which the shell script
// waits for before its next key.
const shown = (el) => el.getClientRects().length > 0 && getComputedStyle(el).visibility !== 'hidden';
const panes = () => [...document.querySelectorAll('.pane-slot .pane-wrap')].filter(shown);
const activeTab = () => document.querySelector('[role="tab"][aria-selected="true"]');
const tabs = () => [...document.querySelectorAll('[role="tab"]')];
const waitForPage = async (ok, what) => {
  if (!(await until(() => { skipIntroduction(); return ok(); }))) throw new Error(`timed out waiting for ${what}`);
};
const typeInto = (input, text) => {
  input.focus();
  input.dispatchEvent(new InputEvent('input', { data: text, inputType: 'insertText' }));
};
const typeInPane = (pane, text) => typeInto(pane.querySelector('.xterm-helper-textarea'), text);
// Types into the element that has the keyboard, which must be a terminal's input.
const typeFocused = (text) => {
  const input = document.activeElement;
  if (!input?.classList.contains('xterm-helper-textarea')) throw new Error(`typing into ${input?.className}`);
  typeInto(input, text);
};
// The mark is typed once the page has drawn three more frames, so the screen the script reads
// is the one after the step (a pane's redraw waits a frame, its paint another).
const frame = () => new Promise((resolve) => requestAnimationFrame(resolve));
const markAfterPaint = async (name) => {
  for (let i = 0; i < 3; i += 1) await frame();
  typeFocused(`touch ~/${name}\r`);
};
const split = () =>
  window.dispatchEvent(new KeyboardEvent('keydown', { key: '|', code: 'Backslash', ctrlKey: true, shiftKey: true, bubbles: true }));

await waitForPage(() => panes().length === 1, 'the first pane');
split();
await waitForPage(() => panes().length === 2, 'two panes');
split();
await waitForPage(() => panes().length === 3, 'three panes');
const firstTab = activeTab();

// Each pane fills its screen with text.
const sorted = panes().sort((a, b) => a.getBoundingClientRect().x - b.getBoundingClientRect().x);
sorted.forEach((pane, i) => typeInPane(pane, `yes 'pane ${i + 1} drawn text ###### ==== @@@@' | head -300; touch ~/p${i + 1}\r`));
// Where each pane's terminal is in the view, and the view's size, so the script finds them on the
// display. The terminal's element has the pane's size at once; its screen follows once fitted.
const boxes = sorted.map((pane) => {
  const r = pane.querySelector('.terminal-fit').getBoundingClientRect();
  return [r.x, r.y, r.width, r.height].map(Math.round).join(' ');
});
const view = `${window.innerWidth} ${window.innerHeight}`;
typeInPane(sorted[0], `clear; printf '%s\\n' '${view}' '${boxes.join("' '")}' >~/boxes; touch ~/boxes.mark; yes 'pane 1 drawn text ###### ==== @@@@' | head -300\r`);

// The user opens a second tab (Ctrl+Shift+T) and comes back with Alt+1.
await waitForPage(() => tabs().length === 2 && activeTab() !== firstTab && panes().length === 1 &&
  !sorted.includes(panes()[0]) && panes()[0].contains(document.activeElement), 'the second tab with the keyboard');
await markAfterPaint('tab2');
await waitForPage(() => activeTab() === firstTab && panes().length === 3 &&
  document.activeElement?.classList.contains('xterm-helper-textarea'), 'the first tab again');
await markAfterPaint('tab1');

// The user zooms the focused pane and un-zooms it.
await waitForPage(() => panes().length === 1, 'the pane zoomed');
await markAfterPaint('zoomed');
await waitForPage(() => panes().length === 3, 'the panes back');
await markAfterPaint('unzoomed');

// The user clicks the left pane: the keyboard moves there from another pane.
await waitForPage(() => sorted[0].contains(document.activeElement), 'the left pane focused');
await markAfterPaint('clicked');

// The user opens the settings (Ctrl+Shift+,), goes to Appearance and types the light theme's name
// into its theme list, then closes the settings with Escape.
await waitForPage(() => document.querySelector('.settings-panel'), 'the settings');
[...document.querySelectorAll('.settings-tab')].find((t) => /Appearance|外観/.test(t.textContent)).click();
await waitForPage(() => [...document.querySelectorAll('.settings-panel select')].find((s) => s.querySelector('option[value="github-light"]')), 'the theme list');
typeInPane(sorted[0], 'touch ~/settings\r');
[...document.querySelectorAll('.settings-panel select')].find((s) => s.querySelector('option[value="github-light"]')).focus();
await waitForPage(() => !document.querySelector('.settings-panel') &&
  getComputedStyle(document.documentElement).getPropertyValue('--bg').trim() === 'rgba(255, 255, 255, 1)', 'the light theme');
await waitForPage(() => document.activeElement?.classList.contains('xterm-helper-textarea'), 'the keyboard back in a pane');
await markAfterPaint('light');

// Once the script has read the screen, it opens a third tab, which ends the check.
await waitForPage(() => tabs().length === 3, 'the end');
return 'done';
