// Runs in the main window of ormavel for app_icon.sh: makes the app icon choices, each after the
// shell has read what the one before did (the shell makes a folder in HOME as its signal).
const shellDid = async (path) => {
  for (let i = 0; i < 300; i++) {
    if ((await call('dir_check', { path })) === 'ok') return true;
    await sleep(100);
  }
  failures.push(`no ${path} from the shell`);
  return false;
};
// The desktop's layout puts the window buttons at the right end: the title bar leaves room there.
for (let i = 0; i < 100 && !document.querySelector('.titlebar'); i++) await sleep(100);
const bar = document.querySelector('.titlebar');
check(bar && getComputedStyle(bar).paddingRight === '96px' && getComputedStyle(bar).paddingLeft === '8px',
  `title bar padding: ${bar && getComputedStyle(bar).padding}`);

if (await shellDid('~/go-phoenix')) {
  check((await call('set_app_icon', { kind: 'phoenix' })) === null, 'set_app_icon answers null');
  // The shell reads the phoenix icon, then makes the log's folder.
  if (await shellDid('~/state/ormavel')) {
    await call('set_app_icon', { kind: 'phoenix' });
    if (await shellDid('~/go-quick')) {
      await call('set_app_icon', { kind: 'phoenix' });
      await call('set_app_icon', { kind: 'default' });
      await shellDid('~/done');
    }
  }
}
return failures;
