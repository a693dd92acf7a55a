// Runs in the main window while file_drop.sh drags two files from a GTK 4 window onto the pane with
// real pointer moves, then a picture as image data. Counts the times the pane's drop ring shows (in
// the window's title, which the script waits for), waits for the typed paths and has printf write
// them to ~/printed, then waits for the picture's saved path and copies that file to ~/picture.png.
const screen = () => document.querySelector('.pane-wrap .xterm-rows')?.innerText ?? '';
const typeInto = (text) => {
  const input = document.querySelector('.pane-wrap .xterm-helper-textarea');
  input.focus();
  input.dispatchEvent(new InputEvent('input', { data: text, inputType: 'insertText' }));
};
let rings = 0;
let ringed = false;
new MutationObserver(() => {
  const now = !!document.querySelector('.pane-wrap .terminal-fileover');
  if (now && !ringed) document.title = `drop ring ${(rings += 1)}`;
  ringed = now;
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
typeInto(`\x01printf '%s\\0' \x05> ~/printed; touch ~/printed.mark\r`);

// Then a picture, dragged as image data: saved among the drops, its path typed after the next prompt.
const picture = /^\$ (\/\S+\/ormavel\/drops\/\d{13}-screenshot\.png) *$/m;
await waitFor(() => { skipIntroduction(); return picture.test(screen()); }, 'the dropped picture', screen);
const picturePath = screen().match(picture)[1];
typeInto(`\x01cp \x05 ~/picture.png; touch ~/picture.mark\r`);
await waitFor(() => screen().trimEnd().endsWith('\n$') && screen().includes('picture.mark'), 'the prompt after cp', screen);
return [rings, waiting, picturePath.startsWith('/')];
