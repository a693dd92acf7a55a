// Runs in the main window of desktop_host_probe: closing the last window is an exit request.
// Held, the window stays open; let through, the program ends with status 0 before this script
// can answer.
await call('probe.hold', { on: true });
check(await call('probe.close', { label: 'main' }) === true, 'the close request was not made');
await sleep(300);
check(JSON.stringify(await call('probe.labels')) === '["main"]', 'the last window closed while its exit was held');
check((await call('probe.log')).includes('exit held'), 'closing the last window did not ask should_hold_exit');
if (failures.length) return failures;

await call('probe.hold', { on: false });
await call('probe.resume');
await sleep(5000);
return 'still running after the held exit was let through';
