// First run: stores a mark in the page's storage and asks for a restart. The program started
// again runs this once more and reports the mark, which shows that the restart happened with the
// same arguments and environment and that page storage survived it.
const mark = localStorage.getItem('ormavel-smoke-mark');
if (mark) return `after restart: ${mark}`;
localStorage.setItem('ormavel-smoke-mark', 'kept');
await call('builtin.process.restart');
return 'not restarted';
