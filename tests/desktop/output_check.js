// A pane of the desktop window shows far more output than one credit window holds, so its
// acknowledgements reach the core; the web view's base64 decoding is reported alongside.
const screen = () => document.querySelector('.pane-slot .pane-wrap .xterm-rows')?.innerText ?? '';

await waitFor(() => /[$#]\s*$/.test(screen()), 'the prompt', screen);
const input = document.querySelector('.pane-slot .xterm-helper-textarea');
input.focus();
// About 1.9 MB of output, then a marker the shell computes, so the typed line alone cannot match.
const line = 'seq 1 300000; echo flood-done-$((6*7))\r';
input.dispatchEvent(new InputEvent('input', { data: line, inputType: 'insertText', bubbles: true }));
await waitFor(() => /flood-done-42/.test(screen()), 'the end of the output', screen);
return typeof Uint8Array.fromBase64 === 'function' ? 'shown, native base64' : 'shown, base64 by loop';
