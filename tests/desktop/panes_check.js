// The workspace in the desktop window: split the first pane and wait for a prompt in both.
// Panes draw with WebGL where the view has it; a lost context hands them to the DOM renderer,
// whose rows can be read as text (and which the window's snapshot shows).
const screens = () => [...document.querySelectorAll('.pane-slot .pane-wrap .xterm-rows')].map((rows) => rows.innerText);
const panes = () => document.querySelectorAll('.pane-slot .pane-wrap').length;
const prompted = (text) => /[$#]\s*$/.test(text);

await waitFor(() => panes() === 1 && screens().length === 1 && prompted(screens()[0]), 'the first prompt', screens);
window.dispatchEvent(new KeyboardEvent('keydown', { key: '|', code: 'Backslash', ctrlKey: true, shiftKey: true, bubbles: true }));
await waitFor(() => panes() === 2 && screens().length === 2 && screens().every(prompted), 'a prompt in both panes', screens);
return screens().length;
