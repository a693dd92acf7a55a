// The workspace in the desktop window: split the first pane and wait for a prompt in both.
const screens = () => [...document.querySelectorAll('.pane-slot .pane-wrap .xterm-rows')].map((rows) => rows.innerText);
const prompted = (text) => /[$#]\s*$/.test(text);
const waitFor = async (ok, what) => {
  for (let i = 0; i < 200; i++) {
    if (ok()) return;
    await sleep(100);
  }
  throw new Error(`timed out waiting for ${what}: ${JSON.stringify(screens())}`);
};

await waitFor(() => screens().length === 1 && prompted(screens()[0]), 'the first prompt');
window.dispatchEvent(new KeyboardEvent('keydown', { key: '|', code: 'Backslash', ctrlKey: true, shiftKey: true, bubbles: true }));
await waitFor(() => screens().length === 2 && screens().every(prompted), 'a prompt in both panes');
return screens().length;
