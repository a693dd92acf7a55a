// Runs in the main window of desktop_host_probe: closing the last window is an exit request.
// Held, the window stays open; let through, the program ends with status 0 before this script
// can answer.
await call('probe.hold', { on: true });
check(await call('probe.close', { label: 'main' }) === true, 'the close request was not made');
// Once the request has been held, the window stays.
check(await until(async () => (await call('probe.log')).includes('exit held')), 'closing the last window did not ask should_hold_exit');
check(JSON.stringify(await call('probe.labels')) === '["main"]', 'the last window closed while its exit was held');
if (failures.length) return failures;

await call('probe.hold', { on: false });
await call('probe.resume');
// The program ends long before this; smoke.sh gives up on it sooner.
await sleep(600_000);
return 'still running after the held exit was let through';
