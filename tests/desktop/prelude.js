// Put in front of every desktop self-check script by smoke.sh: the page bridge and small helpers.
const bridge = window.webkit.messageHandlers.ormavel;
const call = (cmd, args = {}) => bridge.postMessage({ cmd, args });
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const failures = [];
const check = (ok, what) => { if (!ok) failures.push(what); };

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
