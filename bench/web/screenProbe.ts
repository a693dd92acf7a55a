// What the browser benchmark runs inside a page: it watches terminals' rows and notes, on the page's
// own clock, when a text is on screen. Sent to the page as source, so it imports nothing.

/** Times in ms since the epoch, from the page's clock; `before` is the screen's text before the needle. */
export interface Sighting {
  start: number;
  end: number;
  before: string;
}
export type ProbeResult = Sighting | { error: string };

export interface Probe {
  /**
   * Watches each selector's terminal for its needle. The clock starts at the first key press of
   * startKey ("*": any key), or now when it is null. Each watch gives up after timeoutMs.
   */
  arm(selectors: string[], needles: string[], startKey: string | null, timeoutMs: number): void;
  /** What the last arm saw, once every watch has ended. */
  result(): Promise<ProbeResult[]>;
}

declare global {
  interface Window {
    __probe: Probe;
  }
}

export function installProbe(): void {
  const now = () => performance.timeOrigin + performance.now();
  const rowsOf = (root: Element): string[] | null => {
    const rows = root.querySelector(".xterm-rows");
    return rows && Array.from(rows.children, (row) => (row.textContent ?? "").replace(/\u00a0/g, " "));
  };
  let pending: Promise<ProbeResult[]> = Promise.resolve([]);

  window.__probe = {
    arm(selectors, needles, startKey, timeoutMs) {
      let start: number | null = startKey === null ? now() : null;
      const stopKeys = () => window.removeEventListener("keydown", onKey, true);
      const onKey = (event: KeyboardEvent) => {
        if (start !== null || (startKey !== "*" && event.key !== startKey)) return;
        start = now();
        stopKeys();
      };
      if (start === null) window.addEventListener("keydown", onKey, true);

      const watch = (selector: string, needle: string) =>
        new Promise<ProbeResult>((resolve) => {
          const root = document.querySelector(selector);
          if (!root) return resolve({ error: `no element ${selector}` });
          let timer = 0;
          const finish = (result: ProbeResult) => {
            observer.disconnect();
            clearTimeout(timer);
            resolve(result);
          };
          const check = () => {
            const rows = rowsOf(root);
            if (!rows) return finish({ error: "the terminal has no DOM rows to read" });
            // Rows joined without breaks, so a needle that wrapped onto the next row is found too.
            const text = rows.join("");
            const at = text.indexOf(needle);
            if (at >= 0 && start !== null) finish({ start, end: now(), before: text.slice(0, at) });
          };
          const observer = new MutationObserver(check);
          observer.observe(root, { childList: true, subtree: true, characterData: true });
          timer = window.setTimeout(() => finish({ error: `"${needle}" not on screen within ${timeoutMs} ms` }), timeoutMs);
          check();
        });
      pending = Promise.all(selectors.map((selector, i) => watch(selector, needles[i]))).finally(stopKeys);
    },
    result: () => pending,
  };
}
