// Runs in the main window of the real program (the body of an async function). Returns the list
// of failed checks; an empty list means the bridge works end to end.
const refusal = async (promise) => {
  try { await promise; return null; } catch (e) { return String(e?.message ?? e); }
};

check(window.__ORMAVEL_LABEL__ === 'main', `label: ${window.__ORMAVEL_LABEL__}`);
check(location.protocol === 'ormavel:', `page address: ${location.href}`);
check(window.isSecureContext, 'the page is not a secure context');

const version = await call('builtin.app.version');
check(version === '0.1.1', `version: ${JSON.stringify(version)}`);

const unknown = await refusal(call('no.such.command'));
check(unknown?.includes('no.such.command'), `unknown command answered: ${unknown}`);
const unknownBuiltin = await refusal(call('builtin.window.set_title', { title: 'x' }));
check(unknownBuiltin?.includes('not allowed'), `ungranted built-in answered: ${unknownBuiltin}`);
const nameless = await refusal(bridge.postMessage({ args: {} }));
check(nameless !== null, 'a call without a command name was answered');

// Window operations answer even where no window manager acts on them.
check(await call('builtin.window.start_dragging') === null, 'start_dragging');
check(await call('builtin.window.toggle_maximize') === null, 'toggle_maximize');

// Events: the host evaluates window.__ormavelEmit(name, payload) in the window.
const payload = { n: 1, text: 'こんにちは', list: [true, null] };
let got = 'no event';
tapEvents((event, p) => { if (event === 'smoke://ping') got = p; });
await call('builtin.event.emit', { event: 'smoke://ping', payload });
await until(() => got !== 'no event');
const sorted = (v) => JSON.stringify(v, Object.keys(v ?? {}).sort());
check(typeof got === 'object' && sorted(got) === sorted(payload), `event payload: ${JSON.stringify(got)}`);

// Clipboard: the read is answered on the main loop that also carries this call.
await call('builtin.clipboard.write_text', { text: 'smoke ✓' });
const clip = await Promise.race([call('builtin.clipboard.read_text'), sleep(300_000).then(() => 'read hung')]);
check(clip === 'smoke ✓', `clipboard: ${JSON.stringify(clip)}`);

// Leaving the page is refused: in a frame, in a new window and here (the self-check fails at
// once if this page is replaced).
const frame = document.createElement('iframe');
frame.src = 'data:text/html,<p>outside</p>';
document.body.append(frame);
check(window.open('about:blank') === null, 'window.open opened a window');
location.href = 'about:blank';
await sleep(1000);
// A refused frame keeps its first, same-origin empty document; a loaded data: page would be opaque.
check(frame.contentDocument?.body?.textContent === '', 'a data: frame loaded');
check(location.protocol === 'ormavel:', `navigated to ${location.href}`);
frame.remove();

return failures;
