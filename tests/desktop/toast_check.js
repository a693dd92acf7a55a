// Runs in the main window of ormavel. Chooses the top-right corner for notices in the settings,
// then opens a second tab: a shell of the first tab, now hidden, prints an OSC 777 notice (its
// .zshrc, written by smoke.sh, does so once, a while after it starts). The toast window shows its
// card; smoke.sh reads the window with xwininfo and clicks the card, and the first tab comes back
// with a pane of it holding the keyboard focus. Last, a desktop notice for smoke.sh to read back.
const setSelect = (select, value) => {
  Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, 'value').set.call(select, value);
  select.dispatchEvent(new Event('change', { bubbles: true }));
};

check(await until(() => document.querySelector('.pane-wrap[data-pane-id]')), 'a pane in the first tab');
document.querySelector('.onboarding-skip')?.click();  // a first start shows the wizard
document.querySelector('.titlebar-settings').click();
check(await until(() => document.querySelector('.settings-tab[data-tab="notify"]')), 'the settings opened');
document.querySelector('.settings-tab[data-tab="notify"]').click();
const placement = () => document.querySelector('.settings-body select[aria-label="Where notifications appear"], .settings-body select[aria-label="通知の表示場所"]');
check(await until(placement), 'the placement choice');
setSelect(placement(), 'top-right');
document.querySelector('.settings-close').click();

const firstTab = [...document.querySelectorAll('.pane-wrap[data-pane-id]')].map((p) => p.getAttribute('data-pane-id'));
// On a slow machine the new tab's shell could otherwise start first and print the notice where it is seen.
check(await until(async () => (await call('dir_check', { path: '~/first-shell' })) === 'ok'), 'the first tab\'s shell started');
document.querySelector('.tab-new').click();
check(await until(() => document.querySelectorAll('.tab').length === 2), 'a second tab opened');
const focusedPane = () => {
  const active = document.activeElement;
  return active?.classList.contains('xterm-helper-textarea') ? active.closest('.pane-wrap')?.getAttribute('data-pane-id') : null;
};
check(await until(() => focusedPane() && !firstTab.includes(focusedPane())), 'the new tab has the focus');
check(await until(() => firstTab.includes(focusedPane())),
  `focus after the card's click: pane ${focusedPane()}, wanted one of ${firstTab}`);

const noticed = await call('notify_rich', { title: 'Ormavel smoke notice', subtitle: 'build', body: 'done', sound: null, image: null })
  .then(() => 'sent', (e) => String(e));
check(noticed === 'sent', `notify_rich: ${noticed}`);
// The program runs on until smoke.sh has seen the window go, once its only card is gone.
check(await until(async () => (await call('dir_check', { path: '~/toast-gone' })) === 'ok'), 'smoke.sh did not see the toast window go');
return failures;
