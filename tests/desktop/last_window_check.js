// Runs in the main window of desktop_host_probe: closing the last window is an exit request,
// which ends the program with status 0 before this script can answer.
await call('probe.close', { label: 'main' });
await sleep(5000);
return 'still running after the last window closed';
