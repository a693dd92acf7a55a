// Put in front of every desktop self-check script by smoke.sh: the page bridge and small helpers.
const bridge = window.webkit.messageHandlers.ormavel;
const call = (cmd, args = {}) => bridge.postMessage({ cmd, args });
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const failures = [];
const check = (ok, what) => { if (!ok) failures.push(what); };
// Polls ok() (which may be async) until it gives a true value, and returns its last value. The
// deadline only ends a hung program: a machine whose every core is busy still gets there.
const until = async (ok, seconds = 300) => {
  const end = Date.now() + seconds * 1000;
  for (;;) {
    const value = await ok();
    if (value || Date.now() > end) return value;
    await sleep(100);
  }
};
// Panes draw with WebGL where the view has it; a lost context hands them to the DOM renderer,
// whose rows can be read as text.
const loseWebgl = () => {
  for (const canvas of document.querySelectorAll('.pane-slot .xterm-screen canvas')) {
    canvas.getContext('webgl2')?.getExtension('WEBGL_lose_context')?.loseContext();
  }
};
// Waits for ok() on the panes' DOM rows; a hung program ends in an error with what shown() gives.
const waitFor = async (ok, what, shown = () => '') => {
  if (!(await until(() => { loseWebgl(); return ok(); }))) throw new Error(`timed out waiting for ${what}: ${JSON.stringify(shown())}`);
};

// The first-run introduction may come up at any time; no check is about it.
const skipIntroduction = () =>
  [...document.querySelectorAll('button')].find((b) => /^(Skip|スキップ)$/.test(b.textContent.trim()))?.click();
// The only pane's rows as text.
const onlyScreen = () => document.querySelector('.pane-wrap .xterm-rows')?.innerText ?? '';
// Waits for ok() with the introduction skipped; a hung program ends in an error with what shown() gives.
const waitPastIntroduction = (ok, what, shown = onlyScreen) => waitFor(() => { skipIntroduction(); return ok(); }, what, shown);
// Once the only pane's shell shows a prompt, types TEXT into its terminal; returns the terminal's input.
const typeAtFirstPrompt = async (text) => {
  await waitPastIntroduction(() => document.querySelectorAll('.pane-slot .pane-wrap').length === 1 && /[$#]\s*$/.test(onlyScreen()), 'the prompt');
  const input = document.querySelector('.pane-wrap .xterm-helper-textarea');
  input.focus();
  input.dispatchEvent(new InputEvent('input', { data: text, inputType: 'insertText' }));
  return input;
};

// Shows every event the host delivers to onEvent first, then to the page's own receiver, which
// the page may install at any time (before or after this).
const tapEvents = (onEvent) => {
  let receiver = window.__ormavelEmit;
  Object.defineProperty(window, '__ormavelEmit', {
    configurable: true,
    get: () => (event, payload) => { onEvent(event, payload); receiver?.(event, payload); },
    set: (fn) => { receiver = fn; },
  });
};
