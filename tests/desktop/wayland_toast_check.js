// Runs in the main window of ormavel on a Wayland display, where no window can be placed in a
// corner: each notice for the toast window is refused with the reason, so the page falls back.
const notice = { paneId: 1, kind: 'ask', title: 'Build', subtitle: '', body: 'done', icon: '', sound: null };
for (let i = 0; i < 2; i++) {
  const answer = await call('toast_push', { placement: 'top-right', notice }).then(() => 'accepted', (e) => String(e));
  check(answer.includes('通知の窓を作れませんでした: '), `toast_push ${i + 1}: ${answer}`);
}
return failures;
