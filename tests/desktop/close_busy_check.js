// Runs in the real program's main window: starts a long command in the pane (its shell leaves a
// mark file first, so the test knows when to close the window), then answers the quit question
// that closing the window raises with Quit, after noting it in page storage for the next run.
const screen = () => document.querySelector('.pane-wrap .xterm-rows')?.innerText ?? '';

await waitFor(() => /[$#]\s*$/.test(screen()), 'the prompt', screen);
const input = document.querySelector('.pane-wrap .xterm-helper-textarea');
input.focus();
input.dispatchEvent(new InputEvent('input', { data: 'touch busy.mark; sleep 60\r', inputType: 'insertText' }));
await waitFor(() => document.querySelector('.confirm-dialog'), 'the quit question', screen);
const message = document.querySelector('.confirm-message').textContent.split('\n')[0];
localStorage.setItem('ormavel-smoke-asked', `${document.querySelector('.confirm-title').textContent} ${message}`);
document.querySelector('.confirm-dialog .confirm-ok').click();
// Quit ends the program long before this; smoke.sh gives up on it sooner.
await sleep(600_000);
return 'still running after Quit';
