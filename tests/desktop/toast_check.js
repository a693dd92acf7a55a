// Runs in the main window of ormavel. Chooses the top-right corner for notices in the settings,
// then opens a second tab: a shell of the first tab, now hidden, prints an OSC 777 notice (its
// .zshrc, written by smoke.sh, does so once, a while after it starts). The toast window shows its
// card; smoke.sh reads the window with xwininfo and clicks the card, and the first tab comes back
// with a pane of it holding the keyboard focus. Last, a desktop notice for smoke.sh to read back.
const until = async (ok, ms) => { for (let t = 0; t < ms && !ok(); t += 100) await sleep(100); return ok(); };
const setSelect = (select, value) => {
  Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, 'value').set.call(select, value);
  select.dispatchEvent(new Event('change', { bubbles: true }));
};

check(await until(() => document.querySelector('.pane-wrap[data-pane-id]'), 30000), 'a pane in the first tab');
document.querySelector('.onboarding-skip')?.click();  // a first start shows the wizard
document.querySelector('.titlebar-settings').click();
check(await until(() => document.querySelector('.settings-tab[data-tab="notify"]'), 10000), 'the settings opened');
document.querySelector('.settings-tab[data-tab="notify"]').click();
const placement = () => document.querySelector('.settings-body select[aria-label="Where notifications appear"], .settings-body select[aria-label="通知の表示場所"]');
check(await until(placement, 10000), 'the placement choice');
setSelect(placement(), 'top-right');
document.querySelector('.settings-close').click();

const firstTab = [...document.querySelectorAll('.pane-wrap[data-pane-id]')].map((p) => p.getAttribute('data-pane-id'));
document.querySelector('.tab-new').click();
check(await until(() => document.querySelectorAll('.tab').length === 2, 10000), 'a second tab opened');
const focusedPane = () => {
  const active = document.activeElement;
  return active?.classList.contains('xterm-helper-textarea') ? active.closest('.pane-wrap')?.getAttribute('data-pane-id') : null;
};
check(await until(() => focusedPane() && !firstTab.includes(focusedPane()), 20000), 'the new tab has the focus');
check(await until(() => firstTab.includes(focusedPane()), 90000),
  `focus after the card's click: pane ${focusedPane()}, wanted one of ${firstTab}`);

const noticed = await call('notify_rich', { title: 'Ormavel smoke notice', subtitle: 'build', body: 'done', sound: null, image: null })
  .then(() => 'sent', (e) => String(e));
check(noticed === 'sent', `notify_rich: ${noticed}`);
await sleep(2000);  // smoke.sh sees the window go once its only card is gone
return failures;
