// Runs in the main window of ormavel: pushes one notice, asks for a 120-point toast window, keeps
// it up while smoke.sh reads it with xwininfo, then reports no cards (the window unmaps).
await sleep(1500);  // smoke.sh notes the focused window first
const notice = { paneId: 1, kind: 'ask', title: 'Build', subtitle: '', body: 'done', icon: '', sound: null };
const refused = await call('toast_push', { placement: 'system', notice }).then(() => 'accepted', (e) => String(e));
check(refused.includes('通知の場所が正しくありません'), `"system" placement: ${refused}`);
await call('toast_push', { placement: 'top-right', notice });
const queued = await call('toast_ready');
check(queued.length === 1 && queued[0].source === 'main' && queued[0].placement === 'top-right',
  `queued: ${JSON.stringify(queued)}`);
await call('toast_layout', { height: 120 });
await sleep(4000);
await call('toast_layout', { height: 0 });
await sleep(3000);
return failures;
