// Runs in the main window of desktop_host_probe (the body of an async function). On success it
// ends the program through an exit request with status 3 and returns nothing; otherwise it
// returns the list of failed checks.
const logHas = async (entry) => (await call('probe.log')).includes(entry);
const labels = async () => JSON.stringify(await call('probe.labels'));

check(await logHas('ready:["main"]'), 'on_ready did not see the main window');
check(await call('probe.open', { label: 'w2' }) === true, 'w2 did not open');
check(await call('probe.open', { label: 'w2' }) === false, 'w2 opened twice');
check(await labels() === '["main","w2"]', `labels with w2: ${await labels()}`);

// An event for one label reaches that window only.
const seen = [];
tapEvents((event) => seen.push(event));
await call('builtin.event.emit_to', { target: 'w2', event: 'probe://for-w2', payload: 1 });
await call('builtin.event.emit_to', { target: 'main', event: 'probe://for-main', payload: 1 });
// Events reach a window in the order sent: w2's would have come first.
await until(() => seen.includes('probe://for-main'));
check(JSON.stringify(seen) === '["probe://for-main"]', `main received ${JSON.stringify(seen)}`);

check(await call('probe.close', { label: 'w2' }) === true, 'w2 did not close');
check(await until(async () => await labels() === '["main"]'), `labels after closing w2: ${await labels()}`);
check(await until(() => logHas('destroyed:w2')), 'on_window_destroyed did not report w2');
check(await call('probe.close', { label: 'w2' }) === false, 'a closed window closed again');

// An exit request asks should_hold_exit first; held, the program keeps running.
await call('probe.hold', { on: true });
await call('probe.exit', { code: 5 });
check(await until(() => logHas('exit held')), 'the exit request did not ask should_hold_exit');
if (failures.length) return failures;

await call('probe.hold', { on: false });
await call('probe.exit', { code: 3 });
// The program ends long before this; smoke.sh gives up on it sooner.
await sleep(600_000);
return ['the exit request let through did not end the program'];
