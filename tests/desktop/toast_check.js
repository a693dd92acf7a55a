// Runs in the main window of ormavel: a notice for the first tab's pane while a second tab is
// shown. The toast window's page shows its card; smoke.sh reads the window with xwininfo and
// clicks the card, and the first tab comes back with its pane holding the keyboard focus.
await sleep(1500);  // smoke.sh notes the focused window first
const paneId = Number(document.querySelector('.pane-wrap[data-pane-id]')?.getAttribute('data-pane-id'));
document.querySelector('.tab-new')?.click();
for (let i = 0; i < 100 && document.querySelectorAll('.tab').length < 2; i++) await sleep(100);
check(document.querySelectorAll('.tab').length === 2, 'a second tab opened');
const notice = { paneId, kind: 'ask', title: 'Build', subtitle: '', body: 'done', icon: '', sound: null };
await call('toast_push', { placement: 'top-right', notice });
const focusedPane = () => {
  const active = document.activeElement;
  return active?.classList.contains('xterm-helper-textarea') ? active.closest('.pane-wrap')?.getAttribute('data-pane-id') : null;
};
for (let i = 0; i < 600 && focusedPane() !== String(paneId); i++) await sleep(100);
check(focusedPane() === String(paneId), `focus after the card's click: pane ${focusedPane()}, wanted ${paneId}`);
// A desktop notice through the session's notification server, which smoke.sh reads back.
const noticed = await call('notify_rich', { title: 'Ormavel smoke notice', subtitle: 'build', body: 'done', sound: null, image: null })
  .then(() => 'sent', (e) => String(e));
check(noticed === 'sent', `notify_rich: ${noticed}`);
await sleep(2000);  // smoke.sh sees the window go once its only card is gone
return failures;
