// Runs in the real program's main window: starts a long command in the pane (its shell leaves a
// mark file first, so the test knows when to close the window), then answers the quit question
// that closing the window raises with Quit, after noting it in page storage for the next run.
const screen = () => document.querySelector('.pane-wrap .xterm-rows')?.innerText ?? '';
const waitFor = async (ok, what, tries = 300) => {
  for (let i = 0; i < tries; i++) {
    for (const canvas of document.querySelectorAll('.pane-slot .xterm-screen canvas')) {
      canvas.getContext('webgl2')?.getExtension('WEBGL_lose_context')?.loseContext();
    }
    if (ok()) return;
    await sleep(100);
  }
  throw new Error(`timed out waiting for ${what}: ${JSON.stringify(screen())}`);
};

await waitFor(() => /[$#]\s*$/.test(screen()), 'the prompt');
const input = document.querySelector('.pane-wrap .xterm-helper-textarea');
input.focus();
input.dispatchEvent(new InputEvent('input', { data: 'touch busy.mark; sleep 60\r', inputType: 'insertText' }));
await waitFor(() => document.querySelector('.confirm-dialog'), 'the quit question');
const message = document.querySelector('.confirm-message').textContent.split('\n')[0];
localStorage.setItem('ormavel-smoke-asked', `${document.querySelector('.confirm-title').textContent} ${message}`);
document.querySelector('.confirm-dialog .confirm-ok').click();
await sleep(10000);
return 'still running after Quit';
