// Runs in the main window while file_drop.sh drags two files from a GTK 4 window onto the pane with
// real pointer moves. Records whether the pane's drop ring showed (and says so in the window's
// title, for the script's screenshot), waits for the typed paths, then has printf write them to ~/printed.
const screen = () => document.querySelector('.pane-wrap .xterm-rows')?.innerText ?? '';
const skipIntroduction = () =>
  [...document.querySelectorAll('button')].find((b) => /^(Skip|スキップ)$/.test(b.textContent.trim()))?.click();
const typeInto = (text) => {
  const input = document.querySelector('.pane-wrap .xterm-helper-textarea');
  input.focus();
  input.dispatchEvent(new InputEvent('input', { data: text, inputType: 'insertText' }));
};
let ringShown = false;
new MutationObserver(() => {
  if (ringShown || !document.querySelector('.pane-wrap .terminal-fileover')) return;
  ringShown = true;
  document.title = 'drop ring shown';
}).observe(document.body, { subtree: true, attributes: true, attributeFilter: ['class'] });

await waitFor(() => { skipIntroduction(); return /\$ $/.test(screen().trimEnd() + ' '); }, 'the prompt', screen);
typeInto('touch ~/ready\r');
// The dropped paths follow the next prompt, each quoted; the line may wrap over rows.
const joined = () => screen().replace(/\n(?!\$ )/g, '');
const typed = /^\$ '[^\n]*it'\\''s a "quoted" name\.txt' '[^\n]*costs \$HOME \$\(touch ran\) too' *$/m;
await waitFor(() => { skipIntroduction(); return typed.test(joined()); }, 'the dropped paths', screen);
// Nothing ran: that line, still at its prompt, is the last thing on the screen.
const rows = joined().trimEnd().split('\n');
const waiting = typed.test(rows[rows.length - 1]);
// Ctrl+A goes to the start of the line, Ctrl+E to its end.
typeInto(`\x01printf '%s\\0' \x05> ~/printed\r`);
await waitFor(() => screen().trimEnd().endsWith('\n$'), 'the prompt after printf', screen);
return [ringShown, waiting];
