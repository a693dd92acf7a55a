// Runs in the main window of ormavel for app_icon.sh: makes the app icon choices, each after the
// shell has read what the one before did (the shell makes a folder in HOME as its signal).
const shellDid = async (path) => {
  const done = await until(async () => (await call('dir_check', { path })) === 'ok');
  check(done, `no ${path} from the shell`);
  return done;
};
// The desktop's layout puts the window buttons at the right end: the title bar leaves room there.
const bar = await until(() => document.querySelector('.titlebar'));
check(bar && getComputedStyle(bar).paddingRight === '96px' && getComputedStyle(bar).paddingLeft === '8px',
  `title bar padding: ${bar && getComputedStyle(bar).padding}`);

const steps = [
  ['~/go-phoenix', ['phoenix']],
  ['~/go-again', ['phoenix']],
  ['~/go-quick', ['phoenix', 'default']],
  ['~/go-unlogged', ['phoenix']],
  ['~/go-default', ['default']],
];
for (const [signal, kinds] of steps) {
  if (!(await shellDid(signal))) break;
  for (const kind of kinds) check((await call('set_app_icon', { kind })) === null, `set_app_icon ${kind} answers null`);
}
await shellDid('~/done');
return failures;
