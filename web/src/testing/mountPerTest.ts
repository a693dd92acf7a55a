// A React root on an element of its own for each test of a file, unmounted and taken out of the
// document after the test, so no test sees what the one before it rendered.
import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, beforeEach } from "vitest";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

export interface TestRoot {
  /** The element rendered into, in the document. */
  readonly host: HTMLDivElement;
  readonly root: Root;
  /** A new root on the same element, as after a reload. */
  remount(): void;
}

/** Called once at the top of a test file; host and root are fresh in every test. */
export function mountPerTest(): TestRoot {
  let current: { host: HTMLDivElement; root: Root } | null = null;
  const now = () => {
    if (!current) throw new Error("the test root exists only while a test runs");
    return current;
  };
  beforeEach(() => {
    const host = document.createElement("div");
    document.body.append(host);
    current = { host, root: createRoot(host) };
  });
  afterEach(() => {
    const { host, root } = now();
    act(() => root.unmount());
    host.remove();
    current = null;
  });
  return {
    get host() {
      return now().host;
    },
    get root() {
      return now().root;
    },
    remount() {
      const mounted = now();
      act(() => mounted.root.unmount());
      mounted.root = createRoot(mounted.host);
    },
  };
}
